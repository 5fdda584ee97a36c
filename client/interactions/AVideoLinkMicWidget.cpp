/*
 * Shows a video link-mic window whose two stacks change separately: one for the video area, one
 * for the button below it. A click on a hand button only emits signals; the button changes when
 * setHandsUpState() is called. setStudentInfo() names the chosen student and opens the video page,
 * then setVideoUser() binds the video and follows the user's online state. A null user leads back
 * to the waiting page.
 */
#include "interactions/AVideoLinkMicWidget.h"

#include "lesson/KWOOpenGLWidget.h"
#include "interactions/PraiseNameText.h"
#include "interactions/RewardPictures.h"
#include "widgets/ShadowFrame.h"
#include "lesson/VideoUser.h"
#include "common/AppPropertyKeys.h"

#include <trellis/AColorRadiusButton.h>
#include <trellis/AImageButton.h>
#include <trellis/ALabel.h>

#include <QCoreApplication>
#include <QGridLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtMath>

namespace {

const char *const kGreyLabel = "background: #F5F5F5;font-size: 18px;color: #AAAAAA;";

// Made without a parent; the layout or stack it is added to becomes its owner.
QLabel *plainLabel(const QString &text, const QString &style)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(style);
    return label;
}

} // namespace

// Builds both stacks in the order of the header's page enums, because the pages are chosen by
// those numbers.
AVideoLinkMicWidget::AVideoLinkMicWidget(QWidget *parent)
    : AMovableWidget(parent)
    , m_tile(new KWOOpenGLWidget)
    , m_videoStack(new QStackedWidget)
    , m_buttonStack(new QStackedWidget)
    , m_name(new ALabel)
    , m_underVideo(plainLabel(QString(), QString::fromLatin1(kGreyLabel)))
    , m_slide(new QPropertyAnimation(this, "pos", this))
    , m_unusedSlide(new QPropertyAnimation(this, "pos", this))
{
    kwointeractions::ensureRewardPictures();
    setObjectName(QStringLiteral("videoLinkMic"));
    setAttribute(Qt::WA_TranslucentBackground);
    m_slide->setDuration(SlideMs);
    m_unusedSlide->setDuration(500);
    // While this timer runs, clicks on either hand button are refused.
    m_throttle.setSingleShot(true);
    m_throttle.setInterval(ClickThrottleMs);

    auto *outer = new QVBoxLayout(this);
    // Leaves room around the white body for the shadow that paintEvent() draws.
    outer->setContentsMargins(OuterMargin, OuterMargin, OuterMargin, OuterMargin);
    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("widgetInner"));
    inner->setAttribute(Qt::WA_StyledBackground);
    // The name in the selector keeps the white background off the child widgets.
    inner->setStyleSheet(QStringLiteral("QWidget#widgetInner{background:white;border-radius: 5px;}"));
    outer->addWidget(inner);
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(12, 12, 12, 16);
    column->setSpacing(12);
    column->addWidget(
        plainLabel(QStringLiteral("视频连麦"), QStringLiteral("color: #222222;font-size: 18px;font-weight: 500;")), 0,
        Qt::AlignLeft);

    m_videoStack->setObjectName(QStringLiteral("linkMicVideo"));
    m_videoStack->setFixedSize(280, 210);
    m_videoStack->addWidget(plainLabel(QStringLiteral("等待老师选人"), QString::fromLatin1(kGreyLabel)));
    auto *videoPage = new QWidget;
    auto *grid = new QGridLayout(videoPage);
    grid->setContentsMargins(0, 0, 0, 0);
    // Three layers share one grid cell, the later ones on top: the text, the video tile, then the
    // strip with the name. Hiding the tile is what uncovers the text.
    grid->addWidget(m_underVideo, 0, 0);
    grid->addWidget(m_tile, 0, 0);
    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("widgetUserInfo"));
    strip->setAttribute(Qt::WA_StyledBackground);
    strip->setStyleSheet(
        QStringLiteral("QWidget#widgetUserInfo{background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, "
                       "stop:0.5104 rgba(0, 0, 0, 0), stop:1.0 rgba(0, 0, 0, 0.25));}"));
    auto *stripColumn = new QVBoxLayout(strip);
    stripColumn->setContentsMargins(8, 8, 8, 8);
    m_name->setTextFormat(Qt::PlainText);
    m_name->setStyleSheet(QStringLiteral("color: #FFFFFF"));
    QFont font = m_name->font();
    font.setPixelSize(18);
    m_name->setFont(font);
    stripColumn->addStretch();
    stripColumn->addWidget(m_name, 0, Qt::AlignLeft | Qt::AlignBottom);
    grid->addWidget(strip, 0, 0);
    m_videoStack->addWidget(videoPage);
    column->addWidget(m_videoStack, 1);
    column->addSpacing(4);

    auto *raise = new AColorRadiusButton;
    raise->setObjectName(QStringLiteral("linkMicRaise"));
    raise->setButtonText(QStringLiteral("举手"));
    raise->setFontSize(18);
    raise->setTextColor(QColor("#FFFFFF"));
    raise->setButtonColor(QColor("#1ED278"));
    raise->setFixedSize(120, 41);
    auto *cancel = new AImageButton(QStringLiteral("imageDir:/interactWidget/linkMic/cancel"));
    cancel->setObjectName(QStringLiteral("linkMicCancel"));
    m_raise = raise;
    m_cancel = cancel;
    m_buttonStack->setFixedSize(120, 41);
    // Pages 0, 1 and 2 must stay in the order of RaisePage, CancelPage and ChosenPage.
    m_buttonStack->addWidget(raise);
    m_buttonStack->addWidget(cancel);
    m_buttonStack->addWidget(plainLabel(QStringLiteral("被选中了"), QStringLiteral("font-size: 18px;color: #CCCCCC;")));
    column->addWidget(m_buttonStack, 0, Qt::AlignHCenter);

    connect(raise, &AColorRadiusButton::buttonClicked, this, [this] { onHandClicked(true); });
    connect(cancel, &AImageButton::clicked, this, [this] { onHandClicked(false); });
    hide();
}

// Raising and lowering share one throttle: after a raise, a cancel 3 seconds later only brings the
// toast. A refused click does not restart the timer, so the wait ends 5 seconds after the last
// accepted one.
void AVideoLinkMicWidget::onHandClicked(bool handUp)
{
    if (m_throttle.isActive()) {
        emit sigToastTip(QStringLiteral("5秒内不要频繁点击，请稍后再试。"));
        return;
    }
    QJsonObject value;
    value.insert(QStringLiteral("courseId"), qApp->property(kwo::appkey::CourseId).toString());
    value.insert(QStringLiteral("ryId"), qApp->property(kwo::appkey::RyId).toString());
    value.insert(QStringLiteral("linkmicLogId"), qApp->property(kwo::appkey::LinkmicLogId).toString());
    value.insert(QStringLiteral("diyLessonId"), qApp->property(kwo::appkey::DiyLessonId).toString());
    value.insert(QStringLiteral("studentId"), qApp->property(kwo::appkey::QvzStudentId).toString());
    // Room type 1 uses event codes 153 and 154, every other type 107 and 108; the first of each
    // pair is for raising.
    const bool largeClass = qApp->property(kwo::appkey::RoomType).toInt() == 1;
    const char *dot = handUp ? (largeClass ? "KWOZXJSDZXZB_153" : "KWOZXJSDZXZB_107")
                             : (largeClass ? "KWOZXJSDZXZB_154" : "KWOZXJSDZXZB_108");
    emit sigAddDot(QString::fromLatin1(dot), QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Indented)));
    emit sigIsHandUpClicked(handUp);
    m_throttle.start();
}

void AVideoLinkMicWidget::showWithAnimation()
{
    // Must be read before stop(): during a slide it gives the slide's end, while after stop() it
    // would give the halfway position.
    const QPoint place = restingPos();
    m_slide->stop();
    m_slide->setStartValue(place - QPoint(width(), 0));
    m_slide->setEndValue(place);
    // Moved before show(), so the window does not flash at its final place. With a width of 300
    // and a place of (100, 50) it starts at (-200, 50).
    move(place - QPoint(width(), 0));
    show();
    m_slide->start();
}

QPoint AVideoLinkMicWidget::restingPos() const
{
    return m_slide->state() == QAbstractAnimation::Running ? m_slide->endValue().toPoint() : pos();
}

void AVideoLinkMicWidget::placeAt(const QPoint &place)
{
    // During a slide only the end is changed, since the next animation step would overwrite a
    // direct move.
    if (m_slide->state() == QAbstractAnimation::Running)
        m_slide->setEndValue(place);
    else
        move(place);
}

// The page of the button stack, not of the video. An empty stack reports -1, which becomes 0 here.
int AVideoLinkMicWidget::currentPage() const
{
    return qMax(0, m_buttonStack->currentIndex());
}

// Back to waiting for the teacher's choice. Disconnecting is harmless when nothing was connected.
void AVideoLinkMicWidget::resetState()
{
    m_underVideo->clear();
    m_videoStack->setCurrentIndex(WaitingPage);
    m_buttonStack->setCurrentIndex(RaisePage);
    disconnect(m_userState);
}

// Does nothing while the bound user is the local student, so that "被选中了" stays in place.
void AVideoLinkMicWidget::setHandsUpState(bool showRaiseButton)
{
    if (m_user && m_user->isLocal())
        return;
    m_buttonStack->setCurrentIndex(showRaiseButton ? RaisePage : CancelPage);
}

void AVideoLinkMicWidget::setStudentInfo(const QVariantMap &info)
{
    if (info != m_info)
        m_info = info;
    const bool local = m_info.value(QStringLiteral("qvzStudentId")).toString()
                       == qApp->property(kwo::appkey::QvzStudentId).toString();
    // Kept in the map because setVideoUser() needs it later, when the user is already null.
    m_info.insert(QStringLiteral("isLocalUser"), local);

    m_name->tipInvisible();
    if (local) {
        m_name->setText(QStringLiteral("我"));
    } else {
        const QString name = m_info.value(QStringLiteral("studentName")).toString();
        // The name is cut to 140 pixels; if that changed it, the full name goes into the tip.
        const QString shown = kwointeractions::elidedName(m_name->font(), name, NameWidthLimit);
        m_name->setText(shown);
        if (shown != name)
            m_name->setTipInfo(name, Qt::AlignTop);
    }

    m_underVideo->clear();
    // The previous student's picture must not stand under the new name. The tile comes back when
    // setVideoUser() reports a user who is online.
    m_tile->hide();
    // If another student follows the local one, "被选中了" gives way to the raise button. A cancel
    // button stays, so a hand still raised can be lowered.
    if (local)
        m_buttonStack->setCurrentIndex(ChosenPage);
    else if (m_buttonStack->currentIndex() == ChosenPage)
        m_buttonStack->setCurrentIndex(RaisePage);
    m_videoStack->setCurrentIndex(VideoPageIndex);
}

void AVideoLinkMicWidget::unbindUser()
{
    disconnect(m_userState);
    m_user = nullptr;
}

// The tile gets the user first, null included. A new user replaces the old connection, so the
// earlier student's changes no longer arrive here.
void AVideoLinkMicWidget::setVideoUser(VideoUser *user)
{
    m_tile->setVideoUser(user);
    if (user) {
        unbindUser();
        m_user = user;
        m_userState = connect(user, &VideoUser::signalUserStateChanged, this, &AVideoLinkMicWidget::setUserIsOnline);
        // The signal reports changes only, so the present state is applied by hand.
        setUserIsOnline(user->isOnline());
        return;
    }
    // Only the local student's button is reset; for another student the raise or cancel button
    // stays as it was.
    if (m_info.value(QStringLiteral("isLocalUser")).toBool())
        m_buttonStack->setCurrentIndex(RaisePage);
    m_videoStack->setCurrentIndex(WaitingPage);
    unbindUser();
}

// Offline, the hidden tile uncovers "已离场" beneath it; the name strip stays visible.
void AVideoLinkMicWidget::setUserIsOnline(bool bOnline)
{
    m_tile->setVisible(bOnline);
    if (bOnline)
        m_underVideo->clear();
    else
        m_underVideo->setText(QStringLiteral("已离场"));
}

void AVideoLinkMicWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    ShadowFrame::paint(painter, size());
}

// The base class's handler is not called, so a move has no further effect here.
void AVideoLinkMicWidget::moveEvent(QMoveEvent *event)
{
    Q_UNUSED(event)
}
