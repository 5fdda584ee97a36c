#pragma once

#include <QTimer>
#include <QWidget>

class AScatterFlowers;
class APngAnimationLabel;
class QGraphicsOpacityEffect;
class QPropertyAnimation;
class QPushButton;

// The end-of-speech settlement over the classroom's content area: the
// background darkens, "+N" diamonds and "+N" likes fade in over a
// celebration animation and falling flowers, and after 3000 ms the widget
// closes itself (hidden, kept for the next speech).
class SettlementWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int CloseAfterMs = 3000;
    static constexpr int NumbersAfterMs = 700;

    explicit SettlementWidget(QWidget *parent = nullptr);

    // n <= 0 hides the diamonds.
    void setDiamondCount(int n);
    // 1 to 999 shows the likes; anything else hides them.
    void setLikeCount(int n);
    void startAnimation();

    int alpha() const { return m_alpha; }
    const QTimer &fadeTimer() const { return m_fadeTimer; }
    const QTimer &numbersTimer() const { return m_numbersTimer; }
    const QTimer &closeTimer() const { return m_closeTimer; }
    QWidget *background() const { return m_background; }
    QPushButton *diamondButton() const { return m_diamond; }
    QPushButton *likeButton() const { return m_like; }
    QGraphicsOpacityEffect *diamondEffect() const { return m_diamondEffect; }
    QGraphicsOpacityEffect *likeEffect() const { return m_likeEffect; }
    QPropertyAnimation *diamondAnimation() const { return m_diamondAnimation; }
    QPropertyAnimation *likeAnimation() const { return m_likeAnimation; }
    APngAnimationLabel *celebration() const { return m_celebration; }
    AScatterFlowers *flowers() const { return m_flowers; }

public slots:
    void updateSettlementBackgroundColor();
    // The 700 ms step: fades in the number buttons that are shown.
    void showNumbers();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPushButton *numberButton(const QString &text, const QString &icon, const QSize &iconSize,
                              QGraphicsOpacityEffect **effect, QPropertyAnimation **animation);

    QWidget *m_background = nullptr;
    int m_alpha = 2;
    QTimer m_fadeTimer;
    QTimer m_numbersTimer;
    QTimer m_closeTimer;
    QPushButton *m_diamond = nullptr;
    QGraphicsOpacityEffect *m_diamondEffect = nullptr;
    QPropertyAnimation *m_diamondAnimation = nullptr;
    QPushButton *m_like = nullptr;
    QGraphicsOpacityEffect *m_likeEffect = nullptr;
    QPropertyAnimation *m_likeAnimation = nullptr;
    APngAnimationLabel *m_celebration = nullptr;
    AScatterFlowers *m_flowers = nullptr;
};
