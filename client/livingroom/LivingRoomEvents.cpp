// The classroom window's geometry, title and tool bar, window events and
// the small slots that follow the local student's state and the teacher's
// first frame.
#include "livingroom/LivingRoom.h"

#include "livingroom/LiveRoomViews.h"
#include "widgets/AToastWidget.h"
#include "interactions/AVideoLinkMicWidget.h"
#include "rooms/CartoonRoom.h"
#include "livingroom/LiveBoards.h"
#include "livingroom/LiveExercises.h"
#include "livingroom/LiveLinkMic.h"
#include "livingroom/LiveWebPages.h"
#include "livingroom/SpeakInvitation.h"
#include "interactions/CheckInteractiveProblemWidget.h"
#include "classroom/ClassroomCards.h"
#include "widgets/AMaskPopWidget.h"
#include "group/APkEndWidget.h"
#include "widgets/ASequenceFramePicturesAnimation.h"
#include "interactions/EvaluationWidget.h"
#include "interactions/InteractQuestionWidget.h"
#include "interactions/InteractWindowGeometry.h"
#include "rooms/LiveRoomLayout.h"
#include "classroom/LivingRoomBottomWidget.h"
#include "lesson/LivingRoomController.h"
#include "classroom/LivingRoomTitle.h"
#include "group/MicrophoneWidget.h"
#include "rooms/NormalRoom.h"
#include "group/ReportWidget.h"
#include "group/SettlementWidget.h"
#include "widgets/ShadowFrame.h"
#include "interactions/SignInWidget.h"
#include "lesson/VideoUser.h"
#include "interactions/VoteResultWidget.h"
#include "common/AppPropertyKeys.h"

#include <QApplication>
#include <QDateTime>
#include <QDebug>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

QRect LivingRoom::videoRect() const
{
    return m_rooms->videoRect();
}

QRect LivingRoom::questionPageRect() const
{
    if (m_groupClass)
        return videoRect();
    return InteractWindowGeometry::forContainer(m_mainbackWidget->size());
}

// Hides the bars directly instead of through setToolBarVisible(false), because that call keeps
// them while the chat edit has the focus, and here they must go even then. With IsHideTitle unset
// the title stays and only the focus moves.
void LivingRoom::beforeInteractWidgetPopup()
{
    qInfo() << "LivingRoom::beforeInteractWidgetPopup";
    if (qApp->property(kwo::appkey::IsHideTitle).toBool()) {
        m_title->hideTitle();
        m_rooms->setToolBarVisible(false);
        // Nothing is left to hide, so the pending timeout would be pointless; the next
        // setToolBarVisible(true) starts the timer again.
        m_hideToolTimer->stop();
    }
    setFocus(Qt::OtherFocusReason);
}

// The content widget gets its geometry first, because everything placed afterwards is measured
// from its size or lies in its coordinates.
void LivingRoom::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSize size = this->size();
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen the window's own size stands in for the screen's, so the test below
    // fails and the content fills the window with no margin.
    const QSize screenSize = screen ? screen->geometry().size() : size;
    // One side shorter than the screen is enough to keep the shadow margin. With a margin of 5, a
    // 1434 x 810 window on a 1920 x 1080 screen leaves 1424 x 800 for the content; a 1364 x 766
    // window on a 1366 x 768 screen leaves 1354 x 756. Only a window covering the screen in both
    // directions goes without.
    if (size.width() < screenSize.width() || size.height() < screenSize.height())
        m_mainbackWidget->setGeometry(m_shadowMargin, m_shadowMargin, size.width() - 2 * m_shadowMargin,
                                      size.height() - 2 * m_shadowMargin);
    else
        m_mainbackWidget->setGeometry(0, 0, size.width(), size.height());
    const int w = m_mainbackWidget->width();
    const int h = m_mainbackWidget->height();

    const QRect page = InteractWindowGeometry::forContainer(QSize(w, h));
    m_exercises->placeQuestion();
    m_exercises->placeLoadingPage();
    m_pages->fit(page);

    // Only the size changes: a title that is moved up out of sight keeps its negative y, which
    // mouseChanged reads as hidden.
    m_title->resize(w, TitleHeight);
    setToolBarVisible(false);

    const QSize full(w, h);
    m_boards->fit(full);
    m_cards->placeRedPacket(QRect(QPoint(0, 0), full));
    if (VoteResultWidget *vote = m_cards->voteResult())
        vote->setFixedSize(full);

    m_linkMic->fit(QSize(w, h));
    m_transitionAnimation->setScaled(full);

    // Read only now, since the rectangle is in the coordinates of m_mainbackWidget, whose geometry
    // was set above.
    const QRect video = videoRect();
    m_cards->placeCourseRecommend(video);
    m_exercises->followVideo(video);
}

// Showing is unconditional, hiding is a request: it takes effect only when IsHideTitle is set and
// the chat edit has no focus. An application property that was never set reads as false, so
// without IsHideTitle the bars stay.
void LivingRoom::setToolBarVisible(bool show)
{
    if (show) {
        m_title->setGeometry(0, 0, m_mainbackWidget->width(), TitleHeight);
        m_title->showTitle();
        m_rooms->setToolBarVisible(true);
        // Starting a running QTimer restarts it, so the full interval counts from the latest call.
        m_hideToolTimer->start();
        return;
    }
    if (qApp->property(kwo::appkey::IsHideTitle).toBool() && !qApp->property(kwo::appkey::ChatEditFocusIn).toBool()) {
        m_title->hideTitle();
        m_rooms->setToolBarVisible(false);
        m_hideToolTimer->stop();
    } else {
        // The bars stay for now; the restarted timer lets a later timeout test both properties
        // again, for example once the chat edit has lost the focus.
        m_hideToolTimer->start();
    }
}

void LivingRoom::slotHideToolTimerOut()
{
    qInfo() << "LivingRoom::slotHideToolTimerOut";
    setToolBarVisible(false);
}

// Asks for the bars to go as soon as the pointer is out, without waiting for the timer; the
// conditions in setToolBarVisible still apply.
void LivingRoom::leaveEvent(QEvent *event)
{
    qInfo() << "LivingRoom::leaveEvent";
    setToolBarVisible(false);
    QWidget::leaveEvent(event);
}

// Runs on every press and move, so the costlier show is done only when the title is out of sight.
// A shown title sits at y 0, and for it only the hide timer is restarted. Presses and moves are
// treated alike.
void LivingRoom::mouseChanged(bool isPressed)
{
    Q_UNUSED(isPressed)
    if (m_title->y() < 0)
        setToolBarVisible(true);
    m_hideToolTimer->start();
}

void LivingRoom::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::OtherFocusReason);
    mouseChanged(true);
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        // Both anchors are taken once, at the press, and every move is computed from them, so
        // rounding or skipped events cannot add up to a drift.
        m_pressGlobalPos = event->globalPos();
        m_pressWindowPos = frameGeometry().topLeft();
    }
    QWidget::mousePressEvent(event);
}

void LivingRoom::mouseMoveEvent(QMouseEvent *event)
{
    mouseChanged(false);
    // Window start plus pointer travel: pressed at (500, 300) with the window at (100, 50), a
    // pointer now at (520, 310) puts the window at (120, 60).
    if (m_dragging)
        move(event->globalPos() - m_pressGlobalPos + m_pressWindowPos);
    QWidget::mouseMoveEvent(event);
}

void LivingRoom::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing another button during a drag leaves the drag running.
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

// Reports 1 here and 0 in hideEvent, but only during a lesson. Qt also sends these events when the
// window system minimises or restores the window, so those changes are reported too. The
// controller is held by a QPointer, which turns null if it is destroyed.
void LivingRoom::showEvent(QShowEvent *event)
{
    if (m_roomActive && m_controller)
        m_controller->collectStatus(1);
    QWidget::showEvent(event);
}

void LivingRoom::hideEvent(QHideEvent *event)
{
    if (m_roomActive && m_controller)
        m_controller->collectStatus(0);
    QWidget::hideEvent(event);
}

// Painted on the window itself, beneath its children; resizeEvent leaves a band of m_shadowMargin
// pixels around m_mainbackWidget where that widget does not cover it.
void LivingRoom::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    ShadowFrame::paint(painter, size());
}

void LivingRoom::slotMaximizeClicked()
{
    m_linkMic->maximizeClicked();
}

// Ends the wait for the teacher's picture, or hands a link-mic user's video to the pop-up. The two
// markers may stand anywhere in the user id, and the state argument is only logged.
void LivingRoom::slotFirstRemoteVideoFrame(int state, QString userId, int streamType)
{
    qInfo() << "LivingRoom::slotFirstRemoteVideoFrame"
            << "userId ==" << userId << "  state ===" << state;
    const bool teacher = userId.contains(QLatin1String("tav_t")) || userId.contains(QLatin1String("tav_a"));
    if (teacher) {
        // Outside layout 1 any stream of the teacher's side ends the wait. In layout 1 only stream
        // type 2 does: other types leave the timer running, so slotOnFirstFrameTimerOut can still
        // set status 4.
        if (m_sitLayout != 1) {
            m_firstFrameTimer->stop();
            m_rooms->setLiveStatus(2);
            // Layout 0 also applies the definition currently chosen in the title, now that there
            // is a stream to apply it to.
            if (m_sitLayout == 0 && m_controller)
                m_controller->slotVideoDefinitionChanged(Definition_Type(m_title->currentDefinition()), m_groupClass);
        } else if (streamType == 2) {
            m_firstFrameTimer->stop();
            m_rooms->setLiveStatus(2);
        }
        return;
    }
    if (!m_controller)
        return;
    VideoUser *linkmic = m_controller->getLinkmicUser();
    // The frame may be reported under either of the user's two ids, so both are compared; frames
    // of other users are ignored.
    if (linkmic && (linkmic->getId() == userId || linkmic->getSdkId() == userId))
        m_linkMic->widget()->setVideoUser(linkmic);
}

void LivingRoom::slotOnFirstFrameTimerOut()
{
    qInfo() << "LivingRoom::slotOnFirstFrameTimerOut";
    // A timeout that arrives after the leave has begun must not change the status of a room
    // already left.
    if (!m_leaveStarted)
        m_rooms->setLiveStatus(4);
}

void LivingRoom::restartFirstFrameTimer()
{
    m_firstFrameTimer->stop();
    m_firstFrameTimer->start();
}

void LivingRoom::slotOnPendraStatusChanged(int state)
{
    qInfo() << "LivingRoom::slotOnPendraStatusChanged"
            << "state ===" << state;
    // States 2 and 3 pass through unchanged, every other one becomes 0: a state of 1 or 5 gives
    // status 0.
    m_rooms->setLiveStatus(state == 2 || state == 3 ? state : 0);
}

void LivingRoom::slotLocalAudioChanged(bool enableAudio, bool bTeacher)
{
    qInfo() << "LivingRoom::slotLocalAudioChanged"
            << "enableAudio ==" << enableAudio;
    updateMicrophoneWidget(enableAudio);
    // Whether the audio went on or off does not matter here: any change with bTeacher false takes
    // down an invitation still shown to a special-course student.
    if (!bTeacher && m_localUser && m_localUser->isSpecialCourseStudent() && m_speakInvite->isShown())
        m_speakInvite->close();
}

int LivingRoom::videoToolsTop(const QRect &video) const
{
    // Computed as y plus height because QRect::bottom() is one pixel less. A video at y 72, 600
    // high, gives 672; a bar over it at y 622 lowers the result to 622, while one starting at 672
    // does not intersect and is ignored.
    int top = video.y() + video.height();
    RoomStack *room = m_rooms->current();
    for (const LivingRoomBottomWidget *bar : room->findChildren<LivingRoomBottomWidget *>()) {
        // The bar of the layout in use, also while it is hidden with the
        // pointer at rest: it comes back with the pointer's next move.
        const QWidget *layout = bar->parentWidget();
        // The search also finds bars of layouts not in use. The parent is tested instead of the
        // bar, and relative to the room, so the answer does not depend on the room itself being on
        // screen.
        if (!layout || !layout->isVisibleTo(room))
            continue;
        // QWidget::mapTo needs its target to be an ancestor of the bar, so the room views must
        // stay inside m_mainbackWidget.
        const QRect place(bar->mapTo(m_mainbackWidget, QPoint(0, 0)), bar->size());
        if (place.intersects(video))
            top = qMin(top, place.y());
    }
    return top;
}

void LivingRoom::placeMicrophoneWidget()
{
    const QRect video = videoRect();
    // The strip stands on the room's tool bar where one lies over the
    // video's bottom (the chat input, the volume button): it neither dims
    // nor covers them.
    m_microphoneWidget->setFixedWidth(video.width());
    m_microphoneWidget->move(video.x() + (video.width() - m_microphoneWidget->width()) / 2,
                             videoToolsTop(video) - m_microphoneWidget->height());
}

// The strip is for group classes with the local audio stream on: state 0 with the movie running
// when audio is enabled, state 1 with it stopped when disabled. Disabling hides it outside a group
// class or when the stream is off. Enabling without these conditions, or disabling in a group
// class before the local member is known, leaves the strip as it was.
void LivingRoom::updateMicrophoneWidget(bool enableAudio)
{
    if (!m_microphoneWidget)
        return;
    if (enableAudio) {
        if (m_groupClass && m_localUser && m_localUser->isLocalAudioStreamOn()) {
            m_microphoneWidget->show();
            m_microphoneWidget->setState(0);
            m_microphoneWidget->startMovie();
            placeMicrophoneWidget();
        }
        return;
    }
    if (!m_groupClass) {
        m_microphoneWidget->stopMovie();
        m_microphoneWidget->hide();
        return;
    }
    if (!m_localUser)
        return;
    if (m_localUser->isLocalAudioStreamOn()) {
        m_microphoneWidget->show();
        m_microphoneWidget->setState(1);
        m_microphoneWidget->stopMovie();
        placeMicrophoneWidget();
    } else {
        m_microphoneWidget->stopMovie();
        m_microphoneWidget->hide();
    }
}

void LivingRoom::slotLocalComboChanged(int combo)
{
    // Stored for the whole application even while there is no local member to carry it.
    qApp->setProperty(kwo::appkey::LocalCombo, combo);
    if (m_localUser)
        m_localUser->setCombo(combo);
}

void LivingRoom::slotLocalMicrophoneStatusOpened()
{
    if (m_localUser)
        m_localUser->setEnableAudio(true, false);
}

void LivingRoom::muteIM(bool bMute, bool bShowToast)
{
    qInfo() << "LivingRoom::muteIM"
            << "bMute ===" << bMute << "bShowToast ==" << bShowToast;
    m_rooms->setChatEnabled(!bMute, bShowToast);
    m_imMuted = bMute;
}

void LivingRoom::onRoomMute(bool mute)
{
    qInfo() << "living: mute status:" << mute;
    muteIM(mute, true);
}

void LivingRoom::onVideoDefinitionChanged(Definition_Type type, QString name)
{
    const QJsonObject dot{{"courseId", qApp->property(kwo::appkey::CourseId).toString()},
                          {"diyLessonId", qApp->property(kwo::appkey::DiyLessonId).toString()},
                          {"qvzStudentId", qApp->property(kwo::appkey::QvzStudentId).toString()},
                          {"definition", int(type)}};
    // Sent before the class-on test, so a choice made after class is reported as well.
    emit sigAddDot(QStringLiteral("KWOZXJSDZXZB_160"), QString::fromUtf8(QJsonDocument(dot).toJson()));
    if (!qApp->property(kwo::appkey::TeacherClassOn).toBool()) {
        showWindowToast(QStringLiteral("已下课"));
        return;
    }
    if (m_controller)
        m_controller->slotVideoDefinitionChanged(type, m_groupClass);
    // QString::arg fills every occurrence of the same marker, so the one name serves both places
    // in the Fast text, which adds that teammates' video windows will close. Other types change
    // without a toast.
    if (type == Definition_High || type == Definition_Standard)
        showWindowToast(QStringLiteral("已切换为%1模式").arg(name));
    else if (type == Definition_Fast)
        showWindowToast(QStringLiteral("已切换为%1模式,%1模式下将关闭队友视频窗").arg(name));
}

void LivingRoom::slotShowToast(QString text)
{
    showWindowToast(text);
}

void LivingRoom::showWindowToast(const QString &text)
{
    AToastWidget::showOver(this, text);
}

void LivingRoom::newGroupStudentJoined(VideoUser *user)
{
    if (!user) {
        qInfo() << "LivingRoom::newGroupStudentJoined"
                << "user is null";
        return;
    }
    const QJsonObject info = user->getInfo();
    // A missing studentName reads as an empty string, and the toast then begins with the words
    // after the name.
    showWindowToast(QStringLiteral("%1加入了你的小组").arg(info.value(QStringLiteral("studentName")).toString()));
    qInfo().noquote() << "LivingRoom::newGroupStudentJoined"
                      << QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Compact));
}
