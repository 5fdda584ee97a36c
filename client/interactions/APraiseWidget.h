#pragma once

#include <trellis/ABaseStyleWidget.h>

#include <QVariantMap>
#include <functional>

class AImageButton;
class ALoadingWidget;
class APraiseEffectWidget;
class QGridLayout;
class QLabel;
class QPropertyAnimation;
class QScrollArea;
class QStackedWidget;
class QTimer;

// A praise board: the praised students four to a row, an encouraging line
// and the thumb-up area. Its pages: 0 the list (made by the skin), 1 the
// retry page, 2 the loading page. The skins build the look.
class APraiseWidget : public ABaseStyleWidget
{
    Q_OBJECT
public:
    enum Page { ListPage = 0, RetryPage = 1, LoadingPage = 2 };
    static constexpr int CloseRevealMs = 20000;
    static constexpr int SlideMs = 200;
    // The shortest poll and report interval taken from the server's
    // "timeInterval" (a shorter positive one is raised to it).
    static constexpr int MinIntervalMs = 1000;
    // The most entries the list shows (the first ones of the server's list).
    static constexpr int MaxEntries = 500;

    explicit APraiseWidget(QWidget *parent = nullptr);

    virtual void setPraiseData(const QVariantMap &data);
    virtual void showPraiseList();
    void showRetryPage();
    void showWithAnimation();
    void hideWithAnimation();
    void setThumbUpTotalCount(int total);

    QStackedWidget *pages() const { return m_pages; }
    APraiseEffectWidget *praiseEffect() const { return m_effect; }
    QLabel *encourageLabel() const { return m_encourage; }
    ALoadingWidget *loadingWidget() const { return m_loading; }
    QWidget *listWidget() const { return m_listWidget; }
    QGridLayout *nameGrid() const { return m_nameGrid; }
    AImageButton *closeButton() const { return m_closeButton; }
    QTimer *closeRevealTimer() const { return m_closeReveal; }
    QPropertyAnimation *showAnimation() const { return m_showAnimation; }
    QPropertyAnimation *hideAnimation() const { return m_hideAnimation; }

public slots:
    void onRetryClicked();

signals:
    void sigRetryClicked();
    void sigPraiseInterval(int nInterval);
    void sigPraiseCountAdd(int nCount);

protected:
    // The list page: a transparent scroll area over the list widget with its
    // name grid, put at page 0 and made current.
    QScrollArea *buildListPage(const QColor &scrollBarColour, int verticalSpacing);
    // The close button (hidden until CloseRevealMs after creation).
    AImageButton *buildCloseButton();
    // Replaces the name cells of cellClass under the list widget by one cell
    // per entry (four to a row, at least one full row).
    void fillNameGrid(const QVariantMap &data, const char *cellClass,
                      const std::function<QWidget *(const QString &name, bool isMe)> &makeCell);

    QWidget *m_encourageArea = nullptr;

private:
    QStackedWidget *m_pages;
    ALoadingWidget *m_loading;
    APraiseEffectWidget *m_effect;
    QLabel *m_encourage;
    QPropertyAnimation *m_showAnimation;
    QPropertyAnimation *m_hideAnimation;
    QWidget *m_listWidget = nullptr;
    QGridLayout *m_nameGrid = nullptr;
    AImageButton *m_closeButton = nullptr;
    QTimer *m_closeReveal = nullptr;
};
