#pragma once

#include <QWidget>

class APngAnimationLabel;
class QLabel;
class QPushButton;
class QStackedLayout;

// The hands-up button with its five pages: 0 raise-your-hand animation,
// 1 inviting loop (clickable), 2 hand going up, 3 the static "cannot raise"
// button with its mark, 4 hand raised. A click on the inviting loop takes
// effect when the running loop ends; the end of the hand going up reports
// the raised hand.
class HandsUpWidget : public QWidget
{
    Q_OBJECT
public:
    explicit HandsUpWidget(QWidget *parent = nullptr);
    ~HandsUpWidget() override;

    // 0 can raise a hand, 1 hand raised, 2 cannot raise; others are ignored.
    void setHandsUpStatus(int status);
    int handsUpStatus() const { return m_status; }
    void resetHandsUp();

    bool isClicked() const { return m_clicked; }
    int currentPage() const;
    APngAnimationLabel *page(int index) const;
    QPushButton *button() const { return m_button; }
    QLabel *mark() const { return m_mark; }

signals:
    void studentHandsUp();
    void popupToast();
    void sigAddDot(QString et_event, QString value);

public slots:
    void handsUp();
    void updateStackedLayoutIndex();

private:
    void stopAnimations();

    QStackedLayout *m_stack = nullptr;
    APngAnimationLabel *m_pages[3] = {nullptr, nullptr, nullptr};
    QPushButton *m_button = nullptr;
    QLabel *m_mark = nullptr;
    int m_status = 0;
    bool m_clicked = false;
};
