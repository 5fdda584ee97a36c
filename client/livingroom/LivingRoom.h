#pragma once

#include "classroom/GoldFlight.h"
#include "common/ClassroomCode.h"
#include "widgets/DefinitionType.h"
#include "widgets/ExitConfirmation.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>

struct CMessageInfo;
class AMaskPopWidget;
class ASequenceFramePicturesAnimation;
class AVideoLinkMicWidget;
class CartoonRoom;
class ClassroomCards;
class IKWOCefManager;
class KWOPreloadManager;
class KickOffNotice;
class LiveBoards;
class LiveExercises;
class LiveGroupClass;
class LivingRoomController;
class LiveLinkMic;
class LiveRoomViews;
class LiveWebPages;
class LivingRoomTitle;
class MicrophoneWidget;
class NormalRoom;
class QGridLayout;
class QVBoxLayout;
class SpeakInvitation;
class VideoUser;

// The live classroom window: a frameless top-level window made once by the
// main window and reused for every live lesson. It shows the lesson's room
// view (sit or stand layout), the title bar over it, and the pop-ups and web
// pages of the interactions over both; it is wired to the live lesson
// controller, picks its layout from the lesson parameters, enters a lesson
// at its size, restores the running lesson's state, dispatches the
// classroom messages and leaves through a confirmation. Everything runs on
// the GUI thread.
//
// The window owns and wires the classes that do the work, each with its
// widgets, waits and pending state, and ends them all at a leave: the room
// views (LiveRoomViews), the cards both classroom windows share
// (ClassroomCards), the web pages (LiveWebPages), the pushed exercise
// (LiveExercises), the boards (LiveBoards), the link-mic (LiveLinkMic), the
// group class (LiveGroupClass), the invitation to talk (SpeakInvitation), the
// kick-off notice (KickOffNotice) and the flight of gold (GoldFlight).
//
// Its members are defined in LivingRoom.cpp (construction, wiring, layout
// choice, entering and leaving) and in
// LivingRoomEvents.cpp (geometry, title and tool bar, window events and the
// small state slots),
// LivingRoomRestore.cpp (the state restore on entry),
// LivingRoomSlots.cpp (the controller's member, video, reply and kick-off
// slots),
// LivingRoomInteractions.cpp (the card handlers, the lesson-over test and
// the flying gold),
// LivingRoomRooms.cpp (room switching, the link-mic's hands-up slots and the
// recorded chat) and
// LivingRoomSignals.cpp (the classroom messages' dispatch).
class LivingRoom : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool teacherClassOn READ teacherClassOn)

public:
    // The window's size when not entered, and the size it takes on a screen
    // wide enough for it.
    static constexpr int BaseWidth = 1414;
    static constexpr int BaseHeight = 800;
    static constexpr int EnterWidth = 1434;
    static constexpr int EnterHeight = 810;
    static constexpr int TitleHeight = 72;
    static constexpr int FirstFrameWaitMs = 10000;
    static constexpr int HideToolMs = 3000;
    static constexpr int RestoreDelayMs = 1500;
    static constexpr int LeaveDelayMs = 100;
    // How long the homework page stays up to say its work was collected.
    static constexpr int HomeworkCollectedMs = 3000;

    // cefManager: handed to every web page the window creates (not owned).
    explicit LivingRoom(IKWOCefManager *cefManager, QWidget *parent = nullptr);
    ~LivingRoom() override;

    // The lecturer's class-on message came since the classroom was entered
    // (read by the automation hook).
    bool teacherClassOn() const { return m_teacherClassOn; }

    // Stores the controller (not owned) and connects its signals; once.
    void setController(LivingRoomController *controller);
    void setPreloadManager(KWOPreloadManager *manager);

    // Lays the window out for the controller's lesson, adds its members,
    // sizes and shows it on the primary screen and restores the lesson's
    // state a moment later.
    void enterLivingRoom();
    // The network came back or the token was refreshed: visible pages reload.
    void restoreNetworkStatus();
    // Forgets the lesson's room state (class on, local member, group) and
    // stops the room's pending waits; until the next entry the window
    // handles no classroom message and no wait of the left lesson.
    void resetRoomState();
    // Chooses skin, sit/stand layout and group class from the lesson
    // parameters and starts the room view with them.
    void resetUi();
    // Ends the lesson in the window; sigLeaveRoom follows 100 ms later.
    void beforeLeaveRoom(bool isExitApp);
    // Closes the interaction pop-ups; the sign-in card and the red packet
    // only with force.
    void closeAllInteractWidgets(bool force);

    // The video area of the current room view, in m_mainbackWidget's
    // coordinates.
    QRect videoRect() const;
    // Where the pushed question's page lies: over the whole room, but in a
    // group lesson over the video only, so that the team points above it and
    // the combo badge beside it stay in sight.
    QRect questionPageRect() const;
    // Before a pop-up covers the room: title and tool bar out of the way,
    // keyboard focus to the window.
    void beforeInteractWidgetPopup();

    // The geometry the window takes when entering a lesson on a screen of
    // that geometry: 1434 x 810 centred when the screen is wide enough,
    // else the screen with one pixel to spare on every side.
    static QRect enterGeometry(const QRect &screen);

    // What the window currently shows, for its callers and tests.
    int roomSkin() const;
    int sitLayout() const { return m_sitLayout; }
    bool isGroupClass() const { return m_groupClass; }
    bool isRoomActive() const { return m_roomActive; }
    // The lesson was left (or never entered since the last leave).
    bool isLeaveStarted() const { return m_leaveStarted; }
    bool isImMuted() const { return m_imMuted; }
    // The room JSON last handed to the room view by resetUi.
    QJsonObject roomJson() const { return m_roomJson; }
    LivingRoomTitle *title() const { return m_title; }
    // The room views, made on the turns of the event loop after the
    // window's (one each, so that opening the lesson does not hold the GUI
    // thread for all of them), or here when asked for before.
    NormalRoom *normalRoom() const;
    CartoonRoom *cartoonRoom() const;
    QWidget *mainBackWidget() const { return m_mainbackWidget; }
    AMaskPopWidget *exitConfirmPop() const { return m_exitConfirm->pop(); }
    AVideoLinkMicWidget *linkMicWidget() const;
    MicrophoneWidget *microphoneWidget() const { return m_microphoneWidget; }
    VideoUser *localUser() const;
    QTimer *firstFrameTimer() const { return m_firstFrameTimer; }
    QTimer *hideToolTimer() const { return m_hideToolTimer; }
    // The waits keep their values; tests shorten them here.
    void setFirstFrameWaitMs(int ms);
    void setRestoreDelayMs(int ms) { m_restoreDelayMs = ms; }

    // State slots and room handlers: their waits (kept at their values;
    // tests shorten them here) and the recorded chat line reading.
    static constexpr int SwitchRoomWaitMs = 1400;
    static constexpr int GroupInitInfoWaitMs = 1000;
    static constexpr int SpeakingVideoWaitMs = 3000;
    static constexpr int SpeakInviteMs = 60000;
    // A recorded chat delivery handles its last lines only, and skips a
    // line longer than this.
    static constexpr int MaxRecordedChatLines = 200;
    static constexpr int MaxRecordedChatLineBytes = 64 * 1024;
    void setSwitchRoomWaitMs(int ms) { m_switchRoomTimer.setInterval(ms); }
    void setGroupWaitsMs(int initInfoMs, int speakingVideoMs);
    void setSpeakInviteMs(int ms);
    void setHomeworkCollectedMs(int ms);
    // A recorded chat line: decimal code, "|", a JSON object whose "body" is
    // the text of a JSON object holding "text" and whose "user" names the
    // sender. False when the line has no "|" or no JSON object after it.
    static bool recordedChatMessage(const QString &line, CMessageInfo &message);

signals:
    void sigAddDot_Y(QJsonObject value);
    void sigAddDot(QString et_event, QString value);
    void sigLeaveRoom(bool isExitApp);
    // Forwarded from the cards and windows that report a kick-off.
    void signalUserKickOff(QString errorCode);
    void signalSDKKickoff();

public slots:
    void slotAddDot_Y(QJsonObject value);
    void slotUpdateDiamonds();
    void slotOnFirstFrameTimerOut();
    void slotLocalComboChanged(int combo);
    void slotLocalMicrophoneStatusOpened();
    void slotHideToolTimerOut();
    void mouseChanged(bool isPressed);
    void slotSDKKickOff();
    void slotShowToast(QString text);
    void slotReceiveSpeakResult(QJsonObject data);
    void slotReceiveLikeCount(QJsonObject data);
    void slotReceiveGroupInitInfo(QJsonObject data);
    void slotReceivePraiseList(QJsonObject json);
    void slotThumbUpTotalCountInfo(QJsonObject objData);
    void slotPraiseStatusInfo(QJsonObject objData);
    void slotFinalPkResult(QJsonObject data);
    void slotSinglePkResult(QJsonObject data);
    void slotStudentHandsUp(int handsUp);
    void onUpdateIM(QStringList ims);
    void onPendraMsg(long type, QString body);
    void slotOnPendraStatusChanged(int state);
    void slotLocalAudioChanged(bool enableAudio, bool bTeacher);
    void slotSpecialCourseAudioChanged(bool enableAudio);
    void slotShowReportWidget(QJsonObject info);
    void slotRecGroupResult(QJsonObject info);
    void slotOnUserJoin(VideoUser *user);
    void slotBackClicked();
    void slotOnClosed();
    void slotRemoteVideoStateChanged(QString sUserId, int state);
    void slotFirstRemoteVideoFrame(int state, QString userId, int streamType);
    void slotStudentVideoStateChanged(QString sUserId, int state);
    void slotOnSignalMsg(int type, QString sMsg);
    void slotCountDown();
    void slotVideoSizeChanged();
    void slotStudentLinkmicHandsUp(bool handsUp);
    void slotMaximizeClicked();
    void slotSwitchRoom();
    void onVoteStart(QJsonValue jsonValue);
    void slotShowEserciseSend(QJsonValue jsonValue, bool isRestore = false, bool isStatusRestore = false);
    void slotShowEvaluationWidget(QJsonObject info);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    friend class LivingRoomTestAccess;

    void setupUi();
    // Closes the cards, boards and pages over the room (the sign-in card and
    // the red packet only with force); the link-mic and the voice talk stay.
    void closePopupCards(bool force);

    // Title, tool bar and the small state operations.
    void setToolBarVisible(bool show);
    void updateMicrophoneWidget(bool enableAudio);
    // Lays the microphone strip over the bottom of the video, above the
    // room's tool bar.
    void placeMicrophoneWidget();
    // The top of the room's tool bar that lies over the bottom of video (the
    // pop-up parent's coordinates), shown or hidden for the moment; the
    // video's bottom without one.
    int videoToolsTop(const QRect &video) const;
    void muteIM(bool bMute, bool bShowToast);
    void onRoomMute(bool mute);
    void onVideoDefinitionChanged(Definition_Type type, QString name);
    void newGroupStudentJoined(VideoUser *user);
    void showWindowToast(const QString &text);
    void restartFirstFrameTimer();

    // State restore on entry.
    void showLivingRoom();
    void restoreRunningInteractions(const QJsonObject &room, bool lecturerRoom);

    // Card handlers, the lesson-over test and the flying gold
    // (LivingRoomInteractions.cpp).
    bool isRecordedLessonOver() const;
    void playGoldFlyAnimation(QPoint globalStart, int count);
    void OnVoteEnd(QJsonValue data);
    void OnRedPacket(QJsonValue data);
    void showCourseRecommend(QVariantMap data);

    // Room switching (LivingRoomRooms.cpp).
    void switchRoom(int type);
    void playCATransition();

    // Signalling dispatch (LivingRoomSignals.cpp): the branches that do more
    // than call one handler. Every code has its branch: the build rejects a
    // switch over the codes that misses one (-Wswitch-enum as an error).
    void runSignalBranch(ClassroomCode code, const QJsonValue &data);
    void onLecturerClassOn();
    void onLecturerClassOff(const QJsonValue &data);
    void onAssistantClassOn();
    void onAssistantClassOff(const QJsonValue &data);
    void onEmergencyStreamSwitch();
    void onExerciseEnd(const QJsonValue &data);
    // Closes what the lesson's end leaves no use for: the homework page
    // and an unanswered invitation to talk.
    void closeAtClassOff();

    IKWOCefManager *m_cefManager = nullptr;
    bool m_roomActive = false;
    // Set by the leave (resetRoomState), cleared by the next entry.
    bool m_leaveStarted = false;
    bool m_dragging = false;
    QPoint m_pressGlobalPos;
    QPoint m_pressWindowPos;
    QTimer *m_firstFrameTimer = nullptr;
    ExitConfirmation *m_exitConfirm = nullptr;
    // The teacher's invitation to talk.
    SpeakInvitation *m_speakInvite = nullptr;
    QWidget *m_mainbackWidget = nullptr;
    QVBoxLayout *m_mainLayout = nullptr;
    QVBoxLayout *m_roomsLayout = nullptr;
    QJsonObject m_livingParams;
    QPointer<LivingRoomController> m_controller;
    bool m_groupClass = false;
    bool m_teacherClassOn = false;
    bool m_imMuted = false;
    int m_sitLayout = 0;
    LivingRoomTitle *m_title = nullptr;
    // The normal and cartoon room views and the skin that picks one: every
    // call on the room view goes through it.
    LiveRoomViews *m_rooms = nullptr;
    // The homework, ranking and game pages.
    LiveWebPages *m_pages = nullptr;
    // The link-mic pop-up.
    LiveLinkMic *m_linkMic = nullptr;
    // The pushed exercise: question page, check notice, scoring and talk.
    LiveExercises *m_exercises = nullptr;
    // The group class: its result, hands-up, speaking and PK.
    LiveGroupClass *m_group = nullptr;
    // The sign-in, praise, PK result, settlement, evaluation and report.
    LiveBoards *m_boards = nullptr;
    QTimer *m_hideToolTimer = nullptr;
    ASequenceFramePicturesAnimation *m_transitionAnimation = nullptr;
    QTimer m_switchRoomTimer;
    QPointer<VideoUser> m_localUser;
    MicrophoneWidget *m_microphoneWidget = nullptr;
    int m_shadowMargin = 5;
    QGridLayout *m_gridLayout = nullptr;
    GoldFlight m_goldFlight;
    // The answer card, vote statistics, red packet and course
    // recommendation. A new card takes the place of the vote statistics, so
    // that one dark mask covers the room at a time.
    ClassroomCards *m_cards = nullptr;

    // State slots and room handlers.
    // Moves over the room's pages and cards bring the title up.
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The notice of a login that went on elsewhere.
    KickOffNotice *m_kickOff = nullptr;

    QJsonObject m_roomJson;
    int m_restoreDelayMs = RestoreDelayMs;
    // The pending restore of the current entry; a leave stops it.
    QTimer m_restoreTimer;
    // The pending sigLeaveRoom of the current leave.
    QTimer m_leaveTimer;
    bool m_leaveExitApp = false;
    // The pending microphone refresh after the local member joined.
    QTimer m_micRefreshTimer;
};
