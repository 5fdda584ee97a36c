/*
 * Plays a timed end sequence over a darkening background. The setters fill or hide the two number
 * buttons, then startAnimation starts three timers together: one darkens the background step by
 * step, one starts the number fade-ins and one closes the widget. The buttons stay laid out at
 * opacity 0 until showNumbers runs, so a count has to be set before that moment to take part. The
 * celebration picture and the flowers run alongside and do not drive the timers.
 */
#include "group/SettlementWidget.h"

#include "group/GroupRoomPictures.h"

#include "interactions/CardResources.h"
#include "widgets/APngAnimationLabel.h"
#include "widgets/AScatterFlowers.h"

#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QPushButton>

namespace {

QString backgroundStyle(int alpha)
{
    return QStringLiteral("QWidget#settlementBackground{background:rgba(0,0,0,%1)}").arg(alpha);
}

} // namespace

// Builds the whole scene once; later runs only restart timers and animations. The background
// carries the numbers and the celebration in its layout, while the flowers are a sibling created
// after it and so lie on top.
SettlementWidget::SettlementWidget(QWidget *parent)
    : QWidget(parent)
{
    kwogroup::ensureGroupRoomPictures();
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    resize(1220, 718);

    m_background = new QWidget(this);
    // The style rule selects this object name, which keeps the dark fill off the buttons and
    // labels inside the background.
    m_background->setObjectName(QStringLiteral("settlementBackground"));
    m_background->setAttribute(Qt::WA_StyledBackground);
    m_background->resize(1220, 718);
    m_background->setStyleSheet(backgroundStyle(m_alpha));

    // The texts given here are only starting values; setDiamondCount and setLikeCount replace
    // them.
    m_diamond = numberButton(QStringLiteral("+5"), QStringLiteral("imageDir:/groupRoom/diamond.png"), QSize(49, 40),
                             &m_diamondEffect, &m_diamondAnimation);
    m_like = numberButton(QStringLiteral("+999"), QStringLiteral("imageDir:/groupRoom/settleLike.png"), QSize(48, 48),
                          &m_likeEffect, &m_likeAnimation);
    m_celebration = new APngAnimationLabel(QStringLiteral("imageDir:/groupRoom/settlementAnimation.png"), m_background);

    auto *column = new QVBoxLayout(m_background);
    column->setContentsMargins(0, 0, 0, 0);
    column->setAlignment(Qt::AlignCenter);
    auto *numbers = new QHBoxLayout;
    numbers->setContentsMargins(0, 0, 0, 0);
    numbers->setSpacing(0);
    numbers->addStretch();
    numbers->addWidget(m_diamond);
    numbers->addSpacing(24);
    numbers->addWidget(m_like);
    numbers->addStretch();
    auto *celebration = new QHBoxLayout;
    celebration->setContentsMargins(0, 0, 0, 0);
    celebration->addStretch();
    celebration->addWidget(m_celebration);
    celebration->addStretch();
    column->addLayout(numbers);
    column->addLayout(celebration);

    m_flowers = new AScatterFlowers(this);
    m_flowers->setDuration(2000);
    m_flowers->resize(size());
    // Once the flowers finish they are hidden, so they no longer lie over the numbers;
    // startAnimation shows them again.
    connect(m_flowers, &AScatterFlowers::finished, m_flowers, &QWidget::hide);

    m_fadeTimer.setInterval(100);
    connect(&m_fadeTimer, &QTimer::timeout, this, &SettlementWidget::updateSettlementBackgroundColor);
    m_numbersTimer.setSingleShot(true);
    connect(&m_numbersTimer, &QTimer::timeout, this, &SettlementWidget::showNumbers);
    m_closeTimer.setSingleShot(true);
    connect(&m_closeTimer, &QTimer::timeout, this, &QWidget::close);
}

// Builds one count button and returns its effect and animation through the two out pointers, which
// must not be null. The button owns the effect and this widget owns the animation.
QPushButton *SettlementWidget::numberButton(const QString &text, const QString &icon, const QSize &iconSize,
                                            QGraphicsOpacityEffect **effect, QPropertyAnimation **animation)
{
    auto *button = new QPushButton(text, m_background);
    // The 27px corner radius is half of this height, which gives the button fully round ends.
    button->setFixedHeight(54);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(
        QStringLiteral("QPushButton{background:rgba(0, 0, 0, 0.5);padding-left:10px;padding-right:10px;font-size:36px;"
                       "color:#FFCC00;border-radius:27px;}"));
    button->setIcon(QIcon(icon));
    button->setIconSize(iconSize);
    *effect = new QGraphicsOpacityEffect(button);
    (*effect)->setOpacity(0);
    button->setGraphicsEffect(*effect);
    *animation = new QPropertyAnimation(*effect, "opacity", this);
    (*animation)->setStartValue(0.0);
    (*animation)->setEndValue(1.0);
    (*animation)->setDuration(1250);
    return button;
}

void SettlementWidget::setDiamondCount(int n)
{
    if (n <= 0) {
        m_diamond->hide();
        return;
    }
    m_diamond->setText(QStringLiteral("+") + QString::number(n));
    m_diamond->setIcon(QIcon(QStringLiteral("imageDir:/groupRoom/speakDiamond.png")));
    m_diamond->setIconSize(QSize(49, 40));
    m_diamond->show();
}

// A count above 999 is hidden, not capped: 999 shows "+999", 1000 shows nothing. A hidden button
// leaves the row, and the stretches centre the other one.
void SettlementWidget::setLikeCount(int n)
{
    if (n < 1 || n > 999) {
        m_like->hide();
        return;
    }
    m_like->setText(QStringLiteral("+") + QString::number(n));
    m_like->setIcon(QIcon(QStringLiteral("imageDir:/groupRoom/settleLike.png")));
    m_like->setIconSize(QSize(48, 48));
    m_like->show();
}

// Does not show the widget itself; the caller has to do that, since showNumbers skips buttons that
// are not on screen.
void SettlementWidget::startAnimation()
{
    if (!m_celebration)
        return;
    m_fadeTimer.start();
    m_celebration->start();
    m_flowers->show();
    m_flowers->startScatterFlowers();
    // Restarted, not added: a settlement shown again within three seconds
    // keeps its full time instead of closing at the first one's end.
    m_numbersTimer.start(NumbersAfterMs);
    m_closeTimer.start(CloseAfterMs);
}

// Each fade takes 1250 ms, so numbers started at 700 ms are fully opaque at about 1950 ms, roughly
// a second before the close.
void SettlementWidget::showNumbers()
{
    if (m_diamond->isVisible())
        m_diamondAnimation->start();
    if (m_like->isVisible())
        m_likeAnimation->start();
}

// Applies the current alpha, then raises it for the next tick. From 2 the applied values are 2,
// 22, 42 and so on up to 142; the next value, 162, reaches the limit and stops the timer after
// eight ticks, about 800 ms.
void SettlementWidget::updateSettlementBackgroundColor()
{
    if (!m_background)
        return;
    m_background->setStyleSheet(backgroundStyle(m_alpha));
    m_alpha += 20;
    if (m_alpha >= 160)
        m_fadeTimer.stop();
}

void SettlementWidget::paintEvent(QPaintEvent *)
{
    kwocards::paintStyledBackground(this);
}

// The background and the flowers sit in no layout of this widget, so they are resized by hand.
void SettlementWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_background)
        m_background->resize(size());
    if (m_flowers)
        m_flowers->resize(size());
}
