/*
 * Runs the window of a live lesson: it builds the parts that do the work, wires them to the
 * controller and takes the window through entering and leaving. Entering clears old cards, reads
 * the lesson's parameters in resetUi(), replays the members already present and shows the window.
 * Leaving asks for confirmation, closes the cards, resets the lesson's state and emits
 * sigLeaveRoom only after a delay. Parts that need changing facts, such as the video rectangle,
 * the local user or the skin, get callbacks instead of values, so they see the state at the time
 * they ask.
 */
#include "livingroom/LivingRoom.h"

#include "lesson/ClassroomValues.h"
#include "widgets/AMaskPopWidget.h"
#include "widgets/AboveSiblings.h"
#include "widgets/LaterTurn.h"
#include "widgets/ASequenceFramePicturesAnimation.h"
#include "interactions/AVideoLinkMicWidget.h"
#include "interactions/AWebInteractWidget.h"
#include "rooms/CartoonRoom.h"
#include "rooms/CartoonStandRoom.h"
#include "interactions/InteractQuestionWidget.h"
#include "lesson/LivingRoomController.h"
#include "classroom/ClassroomCards.h"
#include "livingroom/KickOffNotice.h"
#include "livingroom/LiveBoards.h"
#include "livingroom/LiveExercises.h"
#include "livingroom/LiveGroupClass.h"
#include "livingroom/LiveLinkMic.h"
#include "livingroom/LiveRoomViews.h"
#include "livingroom/LiveWebPages.h"
#include "livingroom/SpeakInvitation.h"
#include "classroom/LivingRoomTitle.h"
#include "group/MicrophoneWidget.h"
#include "rooms/NormalRoom.h"
#include "rooms/RoomsResources.h"
#include "group/SettlementWidget.h"

#include "group/APkEndWidget.h"
#include "interactions/APraiseWidget.h"
#include "voice/score/AVoiceScoreWidget.h"
#include "voice/talk/AVoiceTalkController.h"
#include "voice/talk/AVoiceTalkWidget.h"
#include "interactions/EvaluationWidget.h"
#include "interactions/SignInWidget.h"
#include "lesson/VideoUser.h"

#include <trellis/AColorRadiusButton.h>
#include <trellis/AImageButton.h>
#include <common/AppPropertyKeys.h>
#include <common/LogMask.h>

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QJsonDocument>
#include <QScreen>
#include <QDebug>
#include <QGridLayout>
#include <QVBoxLayout>

LivingRoom::LivingRoom(IKWOCefManager *cefManager, QWidget *parent)
    : QWidget(parent)
    , m_cefManager(cefManager)
{
    setWindowFlags(Qt::FramelessWindowHint);
    resize(BaseWidth, BaseHeight);
    setObjectName(QStringLiteral("LivingRoom"));
    setStyleSheet(QStringLiteral("QWidget#LivingRoom{ background:#ffffff;}"));
    // Has to run before the rest of the constructor: it creates m_mainbackWidget, the parent of
    // the cards and boards below, and m_exercises, m_rooms and m_title, which they are connected
    // to or stacked against.
    setupUi();
    setAttribute(Qt::WA_TranslucentBackground);

    m_cards = new ClassroomCards(m_mainbackWidget, 60, this);
    connect(m_cards, &ClassroomCards::sigAddDot, this, &LivingRoom::sigAddDot);
    connect(m_cards, &ClassroomCards::signalUserKickOff, this, &LivingRoom::signalUserKickOff);
    connect(m_cards, &ClassroomCards::signalComboChanged, this, &LivingRoom::slotLocalComboChanged);
    connect(m_cards, &ClassroomCards::sigToastTip, this, &LivingRoom::slotShowToast);
    connect(m_exercises, &LiveExercises::coversRoom, m_cards, &ClassroomCards::closeVoteResult);

    m_microphoneWidget = new MicrophoneWidget(m_mainbackWidget);
    m_microphoneWidget->setState(0);
    m_microphoneWidget->hide();
    // The strip belongs to the video: the pages, cards and the title lie
    // above it.
    m_microphoneWidget->stackUnder(m_exercises->questionWidget());
    m_boards = new LiveBoards(m_mainbackWidget, TitleHeight, this);
    connect(m_boards, &LiveBoards::sigAddDot, this, &LivingRoom::sigAddDot);
    connect(m_boards, &LiveBoards::signalUserKickOff, this, &LivingRoom::signalUserKickOff);
    connect(m_boards, &LiveBoards::toast, this, &LivingRoom::slotShowToast);
    connect(m_boards, &LiveBoards::aboutToCover, this, &LivingRoom::beforeInteractWidgetPopup);
    connect(m_boards, &LiveBoards::coversRoom, m_cards, &ClassroomCards::closeVoteResult);

    // Both rectangles are passed as functions because the video moves with the skin and the
    // window's size; a value taken now would be stale by the time a link is shown.
    m_linkMic = new LiveLinkMic(
        m_mainbackWidget, [this] { return videoRect(); }, [this](const QRect &video) { return videoToolsTop(video); },
        this);
    connect(m_linkMic, &LiveLinkMic::sigAddDot, this, &LivingRoom::sigAddDot);
    connect(m_linkMic, &LiveLinkMic::sigIsHandUpClicked, this, &LivingRoom::slotStudentLinkmicHandsUp);
    connect(m_linkMic, &LiveLinkMic::toast, this, &LivingRoom::slotShowToast);

    // The transition's frames are the rooms' pictures.
    kworooms::ensureRoomPictures();
    m_transitionAnimation = new ASequenceFramePicturesAnimation(m_mainbackWidget);
    // Missing frames are only logged. The widget is kept either way, so later code can go on using
    // the pointer.
    if (!m_transitionAnimation->setSequenceFrameAnimation(QStringLiteral("imageDir:/common/CATransition"), 40, 5,
                                                          QSize()))
        qWarning() << "LivingRoom: no frames of the room transition";
    m_transitionAnimation->setPlayDirection(0);
    m_transitionAnimation->hide();
    m_transitionAnimation->setProperty("courseId", QString());
    // Closing hides the widget at the end of a run; the object stays a child of m_mainbackWidget
    // for the next transition.
    connect(m_transitionAnimation, &ASequenceFramePicturesAnimation::finished, m_transitionAnimation, &QWidget::close);

    // Unlike the timers that follow, this one is not made single-shot here. resetRoomState() stops
    // it, so that it cannot move the student after a leave.
    m_switchRoomTimer.setInterval(SwitchRoomWaitMs);
    connect(&m_switchRoomTimer, &QTimer::timeout, this, &LivingRoom::slotSwitchRoom);
    m_hideToolTimer = new QTimer(this);
    m_hideToolTimer->setInterval(HideToolMs);
    m_hideToolTimer->setSingleShot(true);
    connect(m_hideToolTimer, &QTimer::timeout, this, &LivingRoom::slotHideToolTimerOut);
    setMouseTracking(true);
    // Moves over the pages and cards that lie on the room (web pages take
    // them for themselves) still show the title.
    qApp->installEventFilter(this);
    m_firstFrameTimer = new QTimer(this);
    m_firstFrameTimer->setInterval(FirstFrameWaitMs);
    m_firstFrameTimer->setSingleShot(true);
    connect(m_firstFrameTimer, &QTimer::timeout, this, &LivingRoom::slotOnFirstFrameTimerOut);
    m_kickOff = new KickOffNotice(m_mainbackWidget, this);
    // The invitation stays clear of the room views' and the title's controls.
    const auto controls = [this] { return QList<QWidget *>{cartoonRoom(), normalRoom(), m_title}; };
    // Asked for at the time of use: resetRoomState() clears m_localUser, so the invitation gets
    // null after a leave and not the member of an earlier lesson.
    const auto localUser = [this] { return m_localUser.data(); };
    m_speakInvite = new SpeakInvitation(m_mainbackWidget, SpeakInviteMs, TitleHeight, localUser, controls, this);

    // No interval is set here; enterLivingRoom() supplies it when it starts the timer.
    m_restoreTimer.setSingleShot(true);
    connect(&m_restoreTimer, &QTimer::timeout, this, &LivingRoom::showLivingRoom);
    // The leave is reported from this timer and not directly. The lambda reads m_leaveExitApp when
    // it fires, so beforeLeaveRoom() has to set the flag before starting the wait.
    m_leaveTimer.setSingleShot(true);
    m_leaveTimer.setInterval(LeaveDelayMs);
    connect(&m_leaveTimer, &QTimer::timeout, this, [this]() {
        qInfo() << "isExitApp  ==" << m_leaveExitApp;
        emit sigLeaveRoom(m_leaveExitApp);
    });
    // The group class gets the room views made in setupUi() and a function that tells whether a
    // leave has begun, since its own waits can end after that.
    m_group = new LiveGroupClass(
        m_mainbackWidget, m_rooms, [this] { return m_leaveStarted; }, GroupInitInfoWaitMs, SpeakingVideoWaitMs, this);
    connect(m_group, &LiveGroupClass::aboutToCover, this, &LivingRoom::beforeInteractWidgetPopup);
    m_micRefreshTimer.setSingleShot(true);
    m_micRefreshTimer.setInterval(1000);
    // The audio state is read when the wait ends, not when it was started, so the strip shows the
    // latest one. Without a local user nothing is updated.
    connect(&m_micRefreshTimer, &QTimer::timeout, this, [this]() {
        if (m_localUser)
            updateMicrophoneWidget(m_localUser->isEnableAudio());
    });
}

LivingRoom::~LivingRoom()
{
    qInfo() << "LivingRoom::~LivingRoom";
}

void LivingRoom::setupUi()
{
    // This layout has no widget of its own yet. It goes into m_mainLayout, and that into the grid
    // of m_mainbackWidget further down, which gives the room views their final parent.
    m_roomsLayout = new QVBoxLayout;
    m_roomsLayout->setContentsMargins(0, 0, 0, 0);
    m_roomsLayout->setSpacing(0);
    // Each room view takes about as long to make as the rest of the window:
    // they are made on the next turns of the event loop, one per turn.
    LaterTurn::runEach(this, {[this] { m_rooms->makeNormalRoom(); }, [this] { m_rooms->makeCartoonRoom(); }});
    m_mainLayout = new QVBoxLayout;
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);
    m_mainLayout->addLayout(m_roomsLayout);

    m_mainbackWidget = new QWidget(this);
    m_mainbackWidget->resize(BaseWidth, BaseHeight);
    m_mainbackWidget->setAttribute(Qt::WA_TranslucentBackground);
    m_mainbackWidget->setObjectName(QStringLiteral("m_mainbackWidget"));
    m_mainbackWidget->setStyleSheet(QStringLiteral(
        "QWidget#m_mainbackWidget{background:red;;border-top-left-radius:5px;border-top-right-radius:5px;}"));
    m_mainbackWidget->setMouseTracking(true);
    m_mainbackWidget->move(m_shadowMargin, m_shadowMargin);
    // The creation turns queued above read m_rooms only when they run. It is set here, within the
    // same turn of the event loop, so they find it ready.
    m_rooms = new LiveRoomViews(this, m_roomsLayout, m_mainbackWidget, QSize(BaseWidth, BaseHeight), TitleHeight);
    connect(m_rooms, &LiveRoomViews::sigAddDot, this, &LivingRoom::sigAddDot);
    connect(m_rooms, &LiveRoomViews::signalVideoSizeChanged, this, &LivingRoom::slotVideoSizeChanged);
    connect(m_rooms, &LiveRoomViews::signalShowReportWidget, this, &LivingRoom::slotShowReportWidget);
    connect(m_rooms, &LiveRoomViews::signalUserKickOff, this, &LivingRoom::signalUserKickOff);

    m_gridLayout = new QGridLayout(m_mainbackWidget);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    // This brings m_roomsLayout under m_mainbackWidget. Room views inserted later become its
    // children, and so siblings of the pages and cards they have to lie beneath.
    m_gridLayout->addLayout(m_mainLayout, 0, 0);

    // These functions let the exercises ask the window about the room without holding a pointer to
    // it. The skin and m_groupClass are decided in resetUi(), long after this, so copies taken
    // here would be wrong.
    LiveExercises::Room room;
    room.videoRect = [this] { return videoRect(); };
    room.questionPageRect = [this] { return questionPageRect(); };
    room.skin = [this] { return m_rooms->skin(); };
    room.groupClass = [this] { return m_groupClass; };
    room.recordedLessonOver = [this] { return isRecordedLessonOver(); };
    // Takes room by value of its functions, so all of them must be filled in before this call.
    m_exercises = new LiveExercises(m_cefManager, m_mainbackWidget, m_gridLayout, TitleHeight, room, this);
    connect(m_exercises, &LiveExercises::comboChanged, this, &LivingRoom::slotLocalComboChanged);
    connect(m_exercises, &LiveExercises::traceDot, this, &LivingRoom::slotAddDot_Y);
    connect(m_exercises, &LiveExercises::toast, this, &LivingRoom::slotShowToast);
    connect(m_exercises, &LiveExercises::goldEarned, this, &LivingRoom::playGoldFlyAnimation);

    m_pages = new LiveWebPages(m_cefManager, m_mainbackWidget, HomeworkCollectedMs, this);
    connect(m_pages, &LiveWebPages::signalUpdateDiamonds, this, &LivingRoom::slotUpdateDiamonds);
    connect(m_pages, &LiveWebPages::sigAddDot, this, &LivingRoom::sigAddDot);

    m_title = new LivingRoomTitle(m_mainbackWidget);
    m_title->resize(BaseWidth, TitleHeight);
    m_title->setObjectName(QStringLiteral("livingRoomTitle"));
    m_title->setMouseTracking(true);
    // The title starts hidden; enterLivingRoom() shows it and starts the timer that leads to its
    // hiding.
    m_title->hideTitle();
    // Every page and card of the room opens under the title: its back
    // button stays where the pointer reaches it.
    new AboveSiblings(m_title, AboveSiblings::WindowTitle);
    connect(m_title, &LivingRoomTitle::signalBack, this, &LivingRoom::slotBackClicked);
    connect(m_title, &LivingRoomTitle::signalShowToast, this, &LivingRoom::slotShowToast);
    connect(m_title, &LivingRoomTitle::signalMaximizeClicked, this, &LivingRoom::slotMaximizeClicked);
    connect(m_title, &LivingRoomTitle::sigAddDot, this, &LivingRoom::sigAddDot);
    // Its back button asks first.
    m_exitConfirm = new ExitConfirmation(m_mainbackWidget, QStringLiteral("确定要退出直播间吗？"), this);
    connect(m_exitConfirm, &ExitConfirmation::aboutToOpen, this, &LivingRoom::beforeInteractWidgetPopup);
    // This is the only way from the back button to the actual leave: slotBackClicked() opens the
    // question, and nothing is torn down until it is accepted.
    connect(m_exitConfirm, &ExitConfirmation::accepted, this, &LivingRoom::slotOnClosed);
}

NormalRoom *LivingRoom::normalRoom() const
{
    // May create the view when it is asked for before its turn, with the layout and signal work
    // that goes with it.
    return m_rooms->normalRoom();
}

CartoonRoom *LivingRoom::cartoonRoom() const
{
    return m_rooms->cartoonRoom();
}

void LivingRoom::setController(LivingRoomController *controller)
{
    // The pointer is handed to every part before the null check, so passing null also detaches the
    // parts from the controller.
    m_controller = controller;
    m_linkMic->setController(controller);
    m_speakInvite->setController(controller);
    m_exercises->setController(controller);
    m_group->setController(controller);
    m_boards->setController(controller);
    if (!controller)
        return;
    // Two by signature text, as the controller's own declarations read.
    connect(controller, SIGNAL(signalRemoteVideoStateChanged(QString, int)), this,
            SLOT(slotRemoteVideoStateChanged(QString, int)));
    // Text-based connections are checked at run time only. A renamed slot or a changed parameter
    // list still compiles here and shows up as a warning when the window is wired.
    connect(controller, SIGNAL(signalStudentVideoStateChanged(QString, int)), this,
            SLOT(slotStudentVideoStateChanged(QString, int)));
    using C = LivingRoomController;
    connect(controller, &C::signalFirstRemoteVideoFrame, this, &LivingRoom::slotFirstRemoteVideoFrame);
    connect(controller, &C::signalOnSignalMsg, this, &LivingRoom::slotOnSignalMsg);
    connect(controller, &C::signalOnUserJoin, this, &LivingRoom::slotOnUserJoin);
    connect(controller, &C::sigOnRoomMute, this, &LivingRoom::onRoomMute);
    connect(controller, &C::signalRecGroupResult, this, &LivingRoom::slotRecGroupResult);
    connect(controller, &C::signal_update_im, this, &LivingRoom::onUpdateIM);
    connect(controller, &C::signal_pendra_msg, this, &LivingRoom::onPendraMsg);
    connect(controller, &C::signal_live_room_status_changed, this, &LivingRoom::slotOnPendraStatusChanged);
    connect(controller, &C::signalReceiveSpeakResult, this, &LivingRoom::slotReceiveSpeakResult);
    connect(controller, &C::signalReceiveLikeCount, this, &LivingRoom::slotReceiveLikeCount);
    connect(controller, &C::signalReceiveGroupInitInfo, this, &LivingRoom::slotReceiveGroupInitInfo);
    connect(controller, &C::signalReceivePraiseList, this, &LivingRoom::slotReceivePraiseList);
    connect(controller, &C::sigThumbUpTotalCountInfo, this, &LivingRoom::slotThumbUpTotalCountInfo);
    connect(controller, &C::sigPraiseStatusInfo, this, &LivingRoom::slotPraiseStatusInfo);
    connect(controller, &C::signalFinalPkResult, this, &LivingRoom::slotFinalPkResult);
    connect(controller, &C::signalPkResult, this, &LivingRoom::slotSinglePkResult);
    connect(controller, &C::signalStudentHandsUp, this, &LivingRoom::slotStudentHandsUp);
    connect(controller, &C::signalSDKKickOff, this, &LivingRoom::slotSDKKickOff);
    // Goes straight to the web pages without a slot of the window, as the count alone decides
    // whether the ranking opens.
    connect(controller, &C::signalRankingCount, m_pages, &LiveWebPages::showRanking);
    // Runs the other way from its neighbours: the title's button calls into the controller.
    connect(m_title, &LivingRoomTitle::signalReacquireInteractiveProblem, controller, &C::reacquireInteractiveProblem);
    connect(controller, &C::signalShowToast, this, &LivingRoom::slotShowToast);
    connect(controller, &C::signalVoteStart, this, &LivingRoom::onVoteStart);
    connect(controller, &C::signalEserciseSend, this, &LivingRoom::slotShowEserciseSend);
    connect(controller, &C::sigAddDot, this, &LivingRoom::sigAddDot);
    connect(controller, &C::sigAddDot_Y, this, &LivingRoom::slotAddDot_Y);
    connect(controller, &C::signalShowEvaluationWidget, this, &LivingRoom::slotShowEvaluationWidget);
    connect(controller, &C::signalVoiceTalkResult, m_exercises, &LiveExercises::setVoiceTalkResult);
    connect(m_title, &LivingRoomTitle::sigVideoDefinitionChanged, this, &LivingRoom::onVideoDefinitionChanged);
}

void LivingRoom::resetUi()
{
    // Without a controller there are no parameters to read, so the window keeps the state it has.
    if (!m_controller)
        return;
    m_livingParams = m_controller->getLivingParams();
    // The parameters are masked before they are written, because they carry the student's own
    // data. Keep the mask when changing this log.
    qInfo().noquote() << "LivingRoom::resetUi"
                      << "m_livingParams ====="
                      << QString::fromUtf8(
                             QJsonDocument(kwo::LogMask::mask(m_livingParams)).toJson(QJsonDocument::Compact));
    const int roomType = qApp->property(kwo::appkey::RoomType).toInt();
    const QJsonObject lesson = m_livingParams.value(QStringLiteral("courseLessonDto")).toObject();
    const QJsonObject status = m_livingParams.value(QStringLiteral("livingStatus")).toObject();
    const QJsonObject sign = m_livingParams.value(QStringLiteral("teacherLiveRoomSignDto")).toObject();

    // The mode gives the seating and the group flag: 303 gives layout 0, 302 gives layout 1, and
    // 306 gives layout 0 with m_groupClass set. The flag is cleared first, so a group lesson does
    // not mark the next one.
    const int liveMode = classroom::countOf(lesson.value(QStringLiteral("liveMode")));
    m_groupClass = false;
    switch (liveMode) {
    case 303:
        m_sitLayout = 0;
        break;
    case 302:
        m_sitLayout = 1;
        break;
    case 306:
        m_groupClass = true;
        m_sitLayout = 0;
        break;
    default:
        qWarning() << "Error Unknow liveMode:" << liveMode;
        break;
    }

    const bool recordedFlag = qApp->property(kwo::appkey::CourseTypeFlag).toInt() == 1;
    // Both conditions are needed: a recorded course in a room of type 1 shows the button, while
    // the same course in another room type hides it.
    m_title->setReacquireButtonVisible(recordedFlag && roomType == 1);
    m_title->setLessonName(qApp->property(kwo::appkey::LessonName).toString());

    // Chosen before any call on m_rooms below, since each of them goes to the view of the skin. A
    // liveCartoonMode of 1 gives skin 0, the cartoon view, and other values give skin 1.
    m_rooms->setSkin(classroom::countOf(lesson.value(QStringLiteral("liveCartoonMode"))) == 1 ? 0 : 1);
    // A group class uses the cartoon view whatever liveCartoonMode says.
    if (liveMode == 306)
        m_rooms->setSkin(0);

    bool live = false;
    bool muted = false;
    if (roomType == 1) {
        const QJsonObject room = status.value(QStringLiteral("studentLecturerRoomStatus")).toObject();
        live = classroom::countOf(room.value(QStringLiteral("teacherRoomLiveStatus"))) == 1;
        // Entering a lesson that is already under way: the group's students are requested and the
        // class is marked as on here, as its start has already passed. resetRoomState() takes the
        // mark back.
        if (live) {
            m_controller->getGroupStudent();
            qApp->setProperty(kwo::appkey::TeacherClassOn, true);
        }
        muted = room.value(QStringLiteral("teacherRoomMuteStatus")).toBool();
    } else {
        // The assistant's room has status fields of its own and is never a group room. With
        // liveMode 306 the switch above set m_groupClass and layout 0; here the flag is cleared,
        // and normal living changes the layout to 1, while the skin stays 0.
        const QJsonObject room = status.value(QStringLiteral("studentAssistantRoomStatus")).toObject();
        live = classroom::countOf(room.value(QStringLiteral("assistantRoomLiveStatus"))) == 1;
        muted = room.value(QStringLiteral("assistantRoomMuteStatus")).toBool();
        if (m_controller->isNormalLiving())
            m_sitLayout = 1;
        m_groupClass = false;
    }

    const int courseType = classroom::countOf(lesson.value(QStringLiteral("courseType")));
    // The key "roomType" carries the seating layout, not the RoomType property read above. A
    // lesson of mode 302 in a room of type 1 is sent with roomType 1 because of its layout, and
    // one of mode 303 with roomType 0.
    m_roomJson = QJsonObject{{"roomType", m_sitLayout},
                             {"bLivingStart", live},
                             {"muteStatus", muted},
                             {"welcomeTip", lesson.value(QStringLiteral("welcomeTip")).toString()},
                             {"userFlag", sign.value(QStringLiteral("userFlag")).toString()},
                             {"userName", sign.value(QStringLiteral("userName")).toString()},
                             {"isGroupRoom", m_groupClass},
                             {"courseType", courseType}};
    if (courseType == 8)
        m_controller->getSpecialCourseStudentList();

    // If the style sheet cannot be opened, the title keeps the one it has.
    QFile style(QStringLiteral("qssDir:/roomTitle/livingRoomTitle.qss"));
    if (style.open(QIODevice::ReadOnly))
        m_title->setStyleSheet(QString::fromUtf8(style.readAll()));

    m_rooms->init(m_roomJson);
    // The player widgets come from the controller and are handed over only when the lesson is not
    // a normal live one. This follows init(), so the view already knows its layout.
    if (!m_controller->isNormalLiving())
        m_rooms->setPlayers(m_controller->getCWPlayerWidget(), m_controller->getCamPlayerWidget());
    // Needed on each entry because the skin may differ from the last lesson's, which would leave
    // the previous view visible.
    m_rooms->hideOtherView();

    // Definition can be chosen only with layout 0 and the recorded flag: mode 303 with the flag
    // shows the button, mode 302 has layout 1 and hides it. The assistant's room can change the
    // layout above, so this has to be worked out after it.
    const bool definitionVisible = m_sitLayout == 0 && recordedFlag;
    m_title->setDefinitionButtonVisible(definitionVisible);
    m_title->resetDefinition(m_groupClass);
    if (m_groupClass)
        m_controller->muteAllStudentVideo(false);
    // Tells the controller the starting definition as well, since resetting the title's button
    // only concerns the title.
    if (definitionVisible)
        m_controller->slotVideoDefinitionChanged(Definition_High, m_groupClass);
}

// Only the width decides. A screen at least EnterWidth wide gets a centred window, with integer
// halves, so 101 spare pixels put 50 on the left. A narrower one is covered with one pixel beyond
// each edge: 1024 x 768 at 0,0 would give -1,-1 and 1026 x 770.
QRect LivingRoom::enterGeometry(const QRect &screen)
{
    if (screen.width() >= EnterWidth)
        return QRect(screen.x() + (screen.width() - EnterWidth) / 2, screen.y() + (screen.height() - EnterHeight) / 2,
                     EnterWidth, EnterHeight);
    return QRect(screen.x() - 1, screen.y() - 1, screen.width() + 2, screen.height() + 2);
}

void LivingRoom::enterLivingRoom()
{
    qInfo() << "LivingRoom::enterLivingRoom";
    // Cleared before anything else, because the group class asks for this flag and would take the
    // new lesson for one being left.
    m_leaveStarted = false;
    // Nothing of an earlier lesson shows in this one (a kick-off leaves
    // without closing the cards).
    closePopupCards(true);
    // closePopupCards() does not touch the microphone link, so its widget is hidden separately.
    m_linkMic->widget()->hide();
    resetUi();
    if (m_controller) {
        // Members who joined before the window was entered go through the same slot as later ones.
        // This follows resetUi(), which picks and prepares the view. The loop runs over its own
        // copy of the map, so changes in the controller do not disturb it.
        const QMap<QString, VideoUser *> users = m_controller->getVideoUsers();
        for (VideoUser *user : users)
            slotOnUserJoin(user);
    }
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (screen)
        setGeometry(enterGeometry(screen->geometry()));
    show();
    // showLivingRoom() follows after this delay. beforeLeaveRoom() stops the timer, or a quick
    // leave would be followed by the window coming back.
    m_restoreTimer.start(m_restoreDelayMs);

    qApp->setProperty(kwo::appkey::IsHideTitle, true);
    // The title is not in the grid layout, so its width has to be set by hand after the window got
    // its new geometry.
    m_title->setGeometry(0, 0, m_mainbackWidget->width(), TitleHeight);
    m_title->showTitle();
    m_rooms->setToolBarVisible(true);
    // Started after the title and the tool bar are shown, so that both get the full HideToolMs
    // before the timer's slot runs.
    m_hideToolTimer->start();
}

void LivingRoom::restoreNetworkStatus()
{
    qInfo() << "LivingRoom::restoreNetworkStatus";
    m_exercises->reloadQuestion();
    m_pages->reloadHomework();
}

void LivingRoom::slotBackClicked()
{
    qInfo() << "LivingRoom::slotBackClicked";
    m_exitConfirm->open();
}

// Closing the window, by the system too, only asks the question of the back button. The event is
// ignored in every case, and the window goes when the leave is accepted.
void LivingRoom::closeEvent(QCloseEvent *event)
{
    qInfo() << "LivingRoom::closeEvent";
    slotBackClicked();
    // The question lies inside the window, so a minimized one is brought back for it to be seen.
    if (isMinimized())
        showNormal();
    event->ignore();
}

void LivingRoom::slotOnClosed()
{
    qInfo() << "LivingRoom::slotOnClosed";
    const QJsonObject lesson = m_livingParams.value(QStringLiteral("courseLessonDto")).toObject();
    // diyLessonId may arrive as a number or as text; going through a QVariant turns either into a
    // string, where toString() on the JSON value would give an empty one for a number.
    const QJsonObject dot{{"userId", qApp->property(kwo::appkey::UserId).toString()},
                          {"courseId", qApp->property(kwo::appkey::CourseId).toString()},
                          {"diyLessonId", lesson.value(QStringLiteral("diyLessonId")).toVariant().toString()}};
    emit sigAddDot(QStringLiteral("KWOZXJSDZXZB_59"), QString::fromUtf8(QJsonDocument(dot).toJson()));
    beforeLeaveRoom(false);
}

void LivingRoom::beforeLeaveRoom(bool isExitApp)
{
    m_roomActive = false;
    // Stopped before the cards are closed, so that the delayed showLivingRoom() does not run
    // during the leave.
    m_restoreTimer.stop();
    // The cards and links are closed while the controller still knows the lesson's members;
    // resetRoomState() then drops them.
    closeAllInteractWidgets(true);
    resetRoomState();
    m_title->uncheckEyeProtection();
    // The object is found through an application property and its method by name, so no header
    // ties the two together. A property that holds no object gives null and the call is skipped.
    // The call is queued and runs on a later turn of the event loop.
    if (auto *eye = qApp->property(kwo::appkey::EyeProtection).value<QObject *>())
        QMetaObject::invokeMethod(eye, "setEyeProtectionMode", Qt::QueuedConnection, Q_ARG(bool, false));
    updateMicrophoneWidget(false);
    // Set before the start, since the timer's lambda reads it. A second call during the wait
    // restarts the timer, so sigLeaveRoom is emitted once, with the latest value.
    m_leaveExitApp = isExitApp;
    m_leaveTimer.start();
}

// Goes further than closePopupCards(): it also ends the microphone link and the voice talk. force
// is passed on unchanged.
void LivingRoom::closeAllInteractWidgets(bool force)
{
    closePopupCards(force);
    m_linkMic->endAll();
    m_exercises->clearVoiceTalk();
}

// force marks a leave or a fresh entry. Without it the sign-in, the red packet and the game page
// stay open, and all the other cards here close in both cases.
void LivingRoom::closePopupCards(bool force)
{
    m_microphoneWidget->hide();
    m_cards->closeVoteResult();
    if (force)
        m_boards->closeSignIn();
    m_boards->closePraise();
    if (force)
        m_cards->closeRedPacket();
    m_cards->closeAnswer();
    m_boards->hideEvaluation();
    m_boards->closePkEnd();
    // These pop-ups have no member pointer and are found by object name, at any depth below the
    // widget. findChildren() returns a list of its own, so deleting them while looping does not
    // upset it.
    for (AMaskPopWidget *pop : m_mainbackWidget->findChildren<AMaskPopWidget *>(QStringLiteral("DevicePopWidget"))) {
        pop->close();
        delete pop;
    }
    m_exercises->hideVoiceScore();
    m_exercises->closeQuestion();
    m_pages->closePages(force);
    m_cards->closeCourseRecommend();
    m_exercises->closeCheckNotice();
    // The closed question page's loading cover goes with it.
    m_exercises->endLoadingPage();
}

void LivingRoom::resetRoomState()
{
    // Set first, because the steps below can lead to code that asks whether a leave has begun.
    m_leaveStarted = true;
    // Replies of the left lesson's requests still under way act on nothing.
    if (m_controller)
        m_controller->endLessonReplies();
    // The waits of the left lesson: none of them may move, ask or show
    // anything after it.
    m_switchRoomTimer.stop();
    // Otherwise the wait for the first video frame could end after the leave and act on a room
    // without a lesson.
    m_firstFrameTimer->stop();
    m_group->stop();
    m_pages->stop();
    m_micRefreshTimer.stop();
    m_boards->stop();
    m_speakInvite->close();
    // Hidden directly: a transition cut short by the leave may not have reached the finished
    // signal that would close it.
    if (m_transitionAnimation)
        m_transitionAnimation->hide();
    if (m_controller)
        m_controller->stopPraisePolling();
    // An application-wide property outlives the lesson, so the next one would start as if its
    // teacher were already teaching.
    qApp->setProperty(kwo::appkey::TeacherClassOn, false);
    // Resets the view of the current skin, so it has to happen before the next resetUi() can
    // choose another.
    m_rooms->reset();
    m_teacherClassOn = false;
    // From here on the delayed microphone refresh does nothing and the speak invitation's lookup
    // gives null.
    m_localUser = nullptr;
    // The controller forgets every member with the lesson.
    m_linkMic->forgetGuest();
    // The link and speaking members are pointers into the controller's member list, so they are
    // cleared before they can outlive it.
    if (m_controller) {
        m_controller->setLinkmicUser(nullptr);
        m_controller->setSpeakingUser(nullptr);
    }
    // Like TeacherClassOn these belong to the whole application, and a later lesson without groups
    // would otherwise still carry the old group.
    qApp->setProperty(kwo::appkey::GroupId, QString());
    qApp->setProperty(kwo::appkey::GroupName, QString());
    m_imMuted = false;
}

AVideoLinkMicWidget *LivingRoom::linkMicWidget() const
{
    return m_linkMic->widget();
}

VideoUser *LivingRoom::localUser() const
{
    // Null after a leave, until a new local user is set, so callers have to check it.
    return m_localUser;
}

void LivingRoom::setPreloadManager(KWOPreloadManager *manager)
{
    m_pages->setPreloadManager(manager);
}

void LivingRoom::setHomeworkCollectedMs(int ms)
{
    // QTimer restarts a running wait when its interval changes, so a call during the wait counts
    // the new time from now.
    m_pages->setHomeworkCollectedMs(ms);
}

void LivingRoom::setSpeakInviteMs(int ms)
{
    m_speakInvite->setWaitMs(ms);
}

void LivingRoom::setGroupWaitsMs(int initInfoMs, int speakingVideoMs)
{
    // Replaces the two waits the group class was given in the constructor.
    m_group->setWaitsMs(initInfoMs, speakingVideoMs);
}

void LivingRoom::setFirstFrameWaitMs(int ms)
{
    // As with any QTimer, changing the interval while the wait is running starts it over with the
    // new length.
    m_firstFrameTimer->setInterval(ms);
}

int LivingRoom::roomSkin() const
{
    // 0 stands for the cartoon view and 1 for the normal one; the value is settled in resetUi() on
    // each entry.
    return m_rooms->skin();
}
