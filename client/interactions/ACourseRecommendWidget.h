#pragma once

#include <trellis/ABaseStyleWidget.h>

#include <QString>
#include <QVariantMap>

class ACourseRecommendController;
class AImageButton;
class AImageDownloader;
class QLabel;

// The small card of a course the teacher recommends: title, poster, price,
// a fold button and an enter button. Buying is not offered on the computer:
// the poster and the enter button only send the student to the phone app.
class ACourseRecommendWidget : public ABaseStyleWidget
{
    Q_OBJECT
public:
    // Pictures larger than this many pixels are not shown.
    static constexpr qint64 kMaxPosterPixels = 4096LL * 4096LL;

    explicit ACourseRecommendWidget(QWidget *parent = nullptr);
    ~ACourseRecommendWidget() override;

    // Asks the school API for the recommendation; the card shows itself when
    // it arrives.
    void getRecommendList();

    static QString toastText();

    ACourseRecommendController *controller() const { return m_controller; }
    AImageButton *foldButton() const { return m_foldButton; }
    AImageButton *enterButton() const { return m_enterButton; }
    QLabel *posterLabel() const { return m_posterLabel; }
    QLabel *priceLabel() const { return m_priceLabel; }
    QWidget *body() const { return m_body; }
    const QVariantMap &recommendation() const { return m_recommendation; }

signals:
    void sigAddDot(QString et_event, QString value);
    void sigToastTip(QString strToast);

public slots:
    void setRecommendData(QVariantMap mapData);
    void slotImageReady(QString strPath, QVariantMap mapUserData);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void initUi();
    void onFoldToggled(bool folded);
    void onEnterClicked();
    void addDot(const char *event);

    AImageButton *m_foldButton = nullptr;
    QLabel *m_posterLabel = nullptr;
    QLabel *m_priceLabel = nullptr;
    AImageButton *m_enterButton = nullptr;
    QWidget *m_body = nullptr;
    ACourseRecommendController *m_controller = nullptr;
    AImageDownloader *m_downloader = nullptr;
    QVariantMap m_recommendation;
};
