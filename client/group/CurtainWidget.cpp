/*
 * Runs the curtain as a chain of animations on a three-page stack: 0 the still picture, 1 the
 * opening, 2 the closing. Opening goes from the countdown to the swelling circle and then to the
 * opening page, each step started by the finished signal of the one before. Closing is a single
 * step. The last page stays up after its animation ends, until resetCurtain or a new state changes
 * it.
 */
#include "group/CurtainWidget.h"

#include "group/AnimationGraphicsLabel.h"
#include "group/GroupRoomPictures.h"
#include "widgets/RoundedApnganimationLabel.h"

#include "interactions/CardResources.h"
#include "widgets/APngAnimationLabel.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QStackedWidget>

namespace {

const char *const kCurtain = "imageDir:/groupRoom/curtation.png";
const char *const kCurtainTitle = "imageDir:/groupRoom/curtationLabel.png";

// One row of the curtain picture: the child between two stretches.
QHBoxLayout *centredRow(QWidget *child)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch();
    row->addWidget(child);
    row->addStretch();
    return row;
}

RoundedApnganimationLabel *curtainAnimation(QWidget *parent, const char *file)
{
    auto *label = new RoundedApnganimationLabel(parent);
    label->setInterval(50);
    label->setValue(20);
    label->setFileName(QString::fromLatin1(file));
    return label;
}

} // namespace

CurtainWidget::CurtainWidget(QWidget *parent)
    : QWidget(parent)
{
    kwogroup::ensureGroupRoomPictures();
    // The widget takes its size from the picture, so the pictures are ensured first; a picture
    // that fails to load has size 0 x 0.
    resize(QPixmap(QString::fromLatin1(kCurtain)).size());
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);

    m_stack = new QStackedWidget(this);
    m_stack->resize(size());

    m_picture = new QLabel(m_stack);
    m_picture->setObjectName(QStringLiteral("curtation"));
    m_picture->setStyleSheet(
        QStringLiteral("QLabel#curtation{border-radius:20px;border-image:url(imageDir:/groupRoom/curtation.png);}"));

    m_title = new QLabel(m_picture);
    m_title->setFixedSize(QPixmap(QString::fromLatin1(kCurtainTitle)).size());
    m_title->setStyleSheet(QStringLiteral("QLabel{border-image:url(imageDir:/groupRoom/curtationLabel.png);}"));

    m_countdown = new APngAnimationLabel(QStringLiteral("imageDir:/groupRoom/countdownAnimation.png"), m_picture);
    m_countdown->hide();

    m_circle = new AnimationGraphicsLabel(m_picture);
    m_circle->setColor(QStringLiteral("rgba(255, 255, 255, 0.3)"));
    m_circle->setRadius(62);
    m_circle->hide();

    auto *rows = new QVBoxLayout(m_picture);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addLayout(centredRow(m_title));
    rows->addLayout(centredRow(m_countdown));
    rows->addLayout(centredRow(m_circle));

    m_vanish = new QPropertyAnimation(m_circle, "geometry", this);
    m_vanish->setDuration(700);
    m_vanish->setEasingCurve(QEasingCurve::InOutBack);

    m_opening = curtainAnimation(m_stack, "imageDir:/groupRoom/openCurtainAnimation.png");
    m_closing = curtainAnimation(m_stack, "imageDir:/groupRoom/closeCurtainAnimation.png");

    // The order of these calls fixes the page numbers 0, 1 and 2 that the rest of the class uses.
    m_stack->addWidget(m_picture);
    m_stack->addWidget(m_opening);
    m_stack->addWidget(m_closing);
    m_stack->setCurrentIndex(0);

    connect(m_countdown, &APngAnimationLabel::movieFinished, this, &CurtainWidget::countdownAPngAnimationFinished);
    connect(m_vanish, &QPropertyAnimation::finished, this, &CurtainWidget::countdownVanishAnimationFinished);
    connect(m_opening, &RoundedApnganimationLabel::movieFinished, this, &CurtainWidget::openCurtainAnimationFinished);
    connect(m_closing, &RoundedApnganimationLabel::movieFinished, this, &CurtainWidget::closeCurtainAnimationFinished);

    updateVanishAnimation();
}

CurtainWidget::~CurtainWidget()
{
    // The child widgets still exist here; the QWidget base deletes them only after this body has
    // run.
    resetCurtain();
}

void CurtainWidget::setCurtainState(int state)
{
    if (state == 0) {
        m_stack->setCurrentIndex(0);
        // The title makes room for the countdown and comes back only through resetCurtain.
        m_title->hide();
        m_countdown->start();
        m_countdown->show();
    } else if (state == 1) {
        m_closing->start();
        m_stack->setCurrentIndex(2);
    }
}

void CurtainWidget::resetCurtain()
{
    m_circle->hide();
    m_countdown->hide();
    m_countdown->stop();
    // Stopping this animation before its end does not emit finished, so a reset in mid-swell does
    // not go on to the opening.
    m_vanish->stop();
    m_opening->stop();
    m_closing->stop();
    m_title->show();
    m_stack->setCurrentIndex(0);
}

void CurtainWidget::countdownAPngAnimationFinished()
{
    m_countdown->stop();
    m_countdown->hide();
    m_circle->show();
    // The key rectangles are worked out again from the present stack size before the circle starts
    // to move.
    updateVanishAnimation();
    m_vanish->start();
}

void CurtainWidget::countdownVanishAnimationFinished()
{
    m_vanish->stop();
    m_circle->hide();
    m_opening->start();
    m_stack->setCurrentIndex(1);
    // Emitted once the opening is running and its page is in front, so listeners find the curtain
    // already opening.
    emit countdownFinished();
}

void CurtainWidget::openCurtainAnimationFinished()
{
    m_opening->stop();
    emit openCurtainFinished();
}

void CurtainWidget::closeCurtainAnimationFinished()
{
    m_closing->stop();
    emit closeCurtainFinished();
}

// Sets the circle's key rectangles so that each one shares the centre of the stack. A growth in
// side is matched by moving the corner back by half of it: 136 to 160 moves it 12, 136 to 260
// moves it 62. In a stack 1000 wide x is 432, and the rectangles start at 432, 420 and 370, each
// centred on 500, before the last one shrinks to nothing at 500.
void CurtainWidget::updateVanishAnimation()
{
    const int side = 136;
    m_circle->resize(side, side);
    const int x = (m_stack->width() - side) / 2;
    const int y = (m_stack->height() - side) / 2;
    m_vanish->setKeyValueAt(0, QRect(x, y, side, side));
    m_vanish->setKeyValueAt(0.13, QRect(x - 12, y - 12, 160, 160));
    m_vanish->setKeyValueAt(0.86, QRect(x - 62, y - 62, 260, 260));
    m_vanish->setKeyValueAt(1, QRect(m_stack->width() / 2, m_stack->height() / 2, 0, 0));
}

void CurtainWidget::paintEvent(QPaintEvent *)
{
    kwocards::paintStyledBackground(this);
}

void CurtainWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The constructor resizes the widget before the stack exists; an event handled that early has
    // nothing to lay out.
    if (!m_stack)
        return;
    m_stack->resize(size());
    updateVanishAnimation();
}
