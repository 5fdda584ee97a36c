/*
 * Builds a strip with a gradient behind a stack of two pages, one holding an animation and one two
 * still pictures. setState() only chooses the page; running the animation is up to startMovie()
 * and stopMovie(), so a caller has to drive both. The pages are smaller than the stack, so their
 * bottom-centred position is set by hand after a page change and after a resize.
 */
#include "group/MicrophoneWidget.h"

#include "group/GroupRoomPictures.h"

#include "interactions/CardResources.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QStackedWidget>

MicrophoneWidget::MicrophoneWidget(QWidget *parent)
    : QWidget(parent)
{
    kwogroup::ensureGroupRoomPictures();
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // An indicator only: a click on it reaches what lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(998, 165);

    m_background = new QWidget(this);
    m_background->setObjectName(QStringLiteral("microphoneBackground"));
    // A plain QWidget paints a style sheet background only with this attribute. The gradient
    // starts 27 pixels down and is 138 high, which reaches the bottom edge at 165.
    m_background->setAttribute(Qt::WA_StyledBackground);
    m_background->setGeometry(0, 27, width(), 138);
    m_background->setStyleSheet(
        QStringLiteral("QWidget#microphoneBackground{background:qlineargradient(spread:pad,x1:0,y1:0,x2:0,y2:1,"
                       "stop:0 rgba(0, 0, 0, 0),stop:1 rgba(0, 0, 0, 0.8));}"));

    m_stack = new QStackedWidget(this);
    m_stack->resize(size());
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addStretch();
    outer->addWidget(m_stack);

    m_talkingPage = new QWidget;
    m_talkingPage->setFixedSize(160, 165);
    auto *talking = new QVBoxLayout(m_talkingPage);
    talking->setContentsMargins(0, 0, 0, 0);
    talking->addSpacing(27);
    auto *talkLabel = new QLabel(m_talkingPage);
    talkLabel->setFixedSize(160, 120);
    // "apng" is not one of Qt's built-in image formats, so the animation depends on an image
    // plugin that provides it.
    m_movie = new QMovie(QStringLiteral("imageDir:/groupRoom/talk.png"), "apng", this);
    talkLabel->setMovie(m_movie);
    talking->addWidget(talkLabel, 0, Qt::AlignHCenter);
    talking->addStretch();

    m_mutedPage = new QWidget;
    m_mutedPage->setFixedSize(195, 165);
    auto *muted = new QVBoxLayout(m_mutedPage);
    muted->setContentsMargins(0, 0, 0, 0);
    muted->setSpacing(0);
    auto *shutup = new QLabel(m_mutedPage);
    shutup->setObjectName(QStringLiteral("shutup"));
    shutup->setFixedSize(195, 27);
    shutup->setStyleSheet(QStringLiteral("QLabel#shutup{border-image:url(imageDir:/groupRoom/shutupText.png);}"));
    auto *shutupImage = new QLabel(m_mutedPage);
    shutupImage->setObjectName(QStringLiteral("shutupImage"));
    shutupImage->setFixedSize(160, 120);
    shutupImage->setStyleSheet(
        QStringLiteral("QLabel#shutupImage{background-image:url(imageDir:/groupRoom/shutup.png);}"));
    muted->addWidget(shutup, 0, Qt::AlignHCenter);
    muted->addWidget(shutupImage, 0, Qt::AlignHCenter);
    muted->addStretch();

    m_stack->addWidget(m_talkingPage);
    m_stack->addWidget(m_mutedPage);
    placePages();
    // The movie stays idle until startMovie() is called.
    m_movie->stop();
}

void MicrophoneWidget::setState(int page)
{
    // A page number outside the stack is ignored and the current page stays.
    if (page < 0 || page >= m_stack->count())
        return;
    m_stack->setCurrentIndex(page);
    QWidget *shown = m_stack->widget(page);
    // The stack's layout does not centre a smaller page, so it is moved after the switch. In a 998
    // wide stack the talking page lands at x = (998 - 160) / 2 = 419 and the muted one at (998 -
    // 195) / 2 = 401. Both are 165 high, so y is 0.
    shown->move((m_stack->width() - shown->width()) / 2, m_stack->height() - shown->height());
}

void MicrophoneWidget::startMovie()
{
    m_movie->start();
}

void MicrophoneWidget::stopMovie()
{
    m_movie->stop();
}

void MicrophoneWidget::placePages()
{
    for (QWidget *page : {m_talkingPage, m_mutedPage})
        page->move((m_stack->width() - page->width()) / 2, m_stack->height() - page->height());
}

void MicrophoneWidget::paintEvent(QPaintEvent *)
{
    kwocards::paintStyledBackground(this);
}

void MicrophoneWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A resize can come before the constructor has created the children.
    if (!m_stack)
        return;
    // Only the width follows the widget; the gradient keeps its height and its top edge.
    m_background->resize(width(), m_background->height());
    m_stack->resize(size());
    placePages();
}
