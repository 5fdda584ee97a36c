#pragma once

#include "classroom/GoldFlight.h"
#include "classroom/QuestionPageGate.h"
#include "widgets/ExitConfirmation.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

class ACourseRecommendWidget;
class AInteractiveMarkupWidget;
class ALoadingPage;
class AMaskPopWidget;
class ARedPacketWidget;
class AVoiceScoreWidget;
class AVoiceTalkController;
class AVoiceTalkWidget;
class AWebInteractWidget;
class ClassroomCards;
class IKWOCefManager;
class IKWOHttpOperator;
class InteractQuestionWidget;
class KWOPreloadManager;
class LivingRoomTitle;
class MessagePacer;
class NormalAnswerWidget;
class PlayBack;
class QVBoxLayout;
class ReplayEndNotice;
class ReplayPauseSign;
class QGridLayout;
class QParallelAnimationGroup;
class QTimer;
class ReplayCartoonRoom;
class ReplayNormalRoom;
class ReplayRoomController;
class RoomStack;
class VoteResultWidget;

// The window in which a student watches the replay of a past lesson: a
// frameless top-level window made once by the main window and reused for
// every replay. The program's replay player plays the recorded streams inside
// the replay layout view (normal or cartoon skin); the title bar and the
// player's toolbar auto-hide over it. The replayed chat and classroom
// messages from the controller become chat lines, cards and pages as in a
// live lesson, in replay mode. Everything runs on the GUI thread.
//
// The class is split over ReplayRoom.cpp (construction, wiring, showing,
// tools, window events and leaving), ReplayRoomMessages.cpp (the replayed
// messages, chat, cards and marker list) and ReplayRoomExercises.cpp (the
// pushed exercises, game page and voice interactions). The answer card, vote
// result, red packet and course recommendation are ClassroomCards', as in
// the live window, told that the lesson is replayed.
class ReplayRoom : public QWidget
{
    Q_OBJECT

public:
    static constexpr int EnterWidth = 1434;
    static constexpr int EnterHeight = 810;
    static constexpr int TitleHeight = 72;
    static constexpr int ToolBarHeight = 120;
    static constexpr int HideToolMs = 3000;

    // cefManager: handed to the web pages the window creates (not owned).
    explicit ReplayRoom(IKWOCefManager *cefManager, QWidget *parent = nullptr);
    // Spares the controller and the player: neither is owned.
    ~ReplayRoom() override;

    // Not owned; null until the main window sets it.
    void setPreloadManager(KWOPreloadManager *manager);
    // The operator that the cards and pages made by the window send their
    // requests through (not owned); the network centre's when null.
    void setHttpOperator(IKWOHttpOperator *httpOperator);
    IKWOHttpOperator *httpOperator() const;
    // Stores the controller (not owned) and connects its signals; a later
    // call replaces it. A controller deleted first is forgotten.
    void connectController(ReplayRoomController *controller);
    // Sizes, prepares and shows the window for the replay the controller
    // has started.
    void showReplayRoom();
    // The network came back or the token was refreshed: a visible question
    // page reloads.
    void restoreNetworkStatus();

    // The window's geometry on a screen of that geometry: 1434 x 810 centred
    // when the screen is wide enough, else the screen with one pixel to
    // spare on every side.
    static QRect replayGeometry(const QRect &screen);

    // Title and toolbar: show them (and restart the hide timer), or ask to
    // hide them (only while "isHideTitle" is true).
    void setToolsVisible(bool show);
    // Before a card or page covers the video: the tools go out of the way.
    void beforeInteractWidgetPopup();
    // Follows the controller's lesson: room type, skin and the room data of
    // the layout view.
    void resetUi();
    // Puts the course-recommendation card over the video's bottom left.
    void updateCourseRecommendPos();
    // Removes the replay's cards and emits sigLeaveRoom last.
    void beforeLeaveRoom(bool isExitApp);

    // What the window shows, for its callers and tests.
    int style() const { return m_style; }
    int roomType() const { return m_roomType; }
    QJsonObject roomData() const { return m_roomData; }
    QJsonArray breakpoints() const { return m_breakpoints; }
    QJsonObject markInfo() const { return m_markInfo; }
    bool isGameWidgetShown() const { return m_gameWidgetShown; }
    QWidget *mainBackWidget() const { return m_mainbackWidget; }
    LivingRoomTitle *title() const { return m_title; }
    // The room views, made on the turns of the event loop after the
    // window's (one each), or here when asked for before.
    ReplayNormalRoom *normalRoom() const;
    ReplayCartoonRoom *cartoonRoom() const;
    RoomStack *activeRoom() const;
    AMaskPopWidget *exitConfirmPop() const { return m_exitConfirm->pop(); }
    // The notice of a replay that broke off while playing; null until one did.
    AMaskPopWidget *playErrorPop() const { return m_playErrorPop; }
    // The notice of a replay that played to its end.
    ReplayEndNotice *endNotice() const { return m_endNotice; }
    // The sign over a paused replay.
    ReplayPauseSign *pauseSign() const { return m_pauseSign; }
    AInteractiveMarkupWidget *markupWidget() const { return m_markupWidget; }
    InteractQuestionWidget *questionWidget() const { return m_questionWidget; }
    AWebInteractWidget *gameWidget() const { return m_gameWidget; }
    ALoadingPage *loadingPage() const;
    NormalAnswerWidget *answerWidget() const;
    VoteResultWidget *voteResultWidget() const;
    ARedPacketWidget *redPacketWidget() const;
    ACourseRecommendWidget *courseRecommendWidget() const;
    AVoiceScoreWidget *voiceScoreWidget() const;
    AVoiceTalkWidget *voiceTalkWidget() const;
    AVoiceTalkController *voiceTalkController() const { return m_voiceTalkController; }
    QParallelAnimationGroup *goldAnimation() const;
    QTimer *hideToolTimer() const { return m_hideToolTimer; }
    // The hide-tools wait keeps its value; tests shorten it here.
    void setHideToolMs(int ms);

    // The replayed exercises, game page and voice interactions.
    void showEserciseSend(QJsonValue data);
    void OnEserciseSend(QJsonValue data);
    void showLoadingPage();
    void showGameWidget(QJsonObject data);
    void hideGameWidget(QJsonObject data);
    void OnEserciseEnd(QJsonValue data);
    void onVoiceScoreStart(QVariantMap mapData);
    void onVoiceScoreEnd(QVariantMap mapData);
    void showGoldAnimation(QPoint globalPos, int count);
    void startVoiceTalk(QJsonValue data);
    void endVoiceTalk(QJsonValue data);

    // The replayed cards.
    void onVoteStart(QJsonValue data);
    void OnVoteEnd(QJsonValue data);
    void OnRedPacket(QJsonValue data);

signals:
    void sigAddDot_Y(QJsonObject value);
    void sigAddDot(QString et_event, QString value);
    void sigLeaveRoom(bool isExitApp);
    // Forwarded from the cards that report a kick-off.
    void signalUserKickOff(QString errorCode);

public slots:
    void onCleanIM();
    void onUpdateIM(QStringList ims);
    // Recorded messages are handled in order, a slice per turn of the event
    // loop (a recorded burst leaves the window free between its slices); a
    // jump of the replay drops those still waiting.
    void onPlaybackMsg(long type, QString body);
    void slotAddDot_Y(QJsonObject value);
    void slotHideBottomWidget(bool isShowAnimation);
    void slotHideToolTimerOut();
    void mouseChanged(bool isPressed);
    void slotShowToast(QString text);
    void slotBackClicked();
    void slotOnClosed();
    void slotOnSignalMsg(int type, QString sMsg);
    void slotVideoSizeChanged();
    void slotFeedbackBreakpoints(QJsonArray data);
    void slotShowInteractWidget();
    void slotShowEsercise();
    void slotEserciseCompleteAnswer();
    void slotUpdateMarkInfo(QJsonObject jsonObj);
    void slotUpdateSpecialCourseInfo(QJsonArray info);
    void slotShowMarkWidget();
    void slotVoiceTalkClose(bool isExit);
    void onCourseRecommendStart(QVariantMap mapData);
    void onCourseRecommendEnd();
    void slotLoadingPage();
    // The replay broke off: a notice over the window whose button leaves it.
    void slotPlayError(QString error);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Sees the mouse moves over the window's children (the program's filter).
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class ReplayRoomTestAccess;

    void initUi();
    // Sizes a room, connects it and puts it in the rooms' column.
    void placeRoom(RoomStack *room);
    // Make the room views (once); the cartoon room stays hidden until a
    // lesson shows it.
    ReplayNormalRoom *makeNormalRoom();
    ReplayCartoonRoom *makeCartoonRoom();
    void handlePlaybackMsg(int type, const QString &body);
    // Room type and skin from the lesson's "liveMode" and "liveCartoonMode".
    void applyLiveMode(const QJsonObject &lesson);
    // The program's one player, cached once reached.
    PlayBack *player();
    // The player's toolbar once it sits in the main area, else null.
    QWidget *placedToolBar() const;
    // Mouse activity: shows hidden tools, else restarts the hide timer.
    void onActivity();
    // The video rectangle of the active layout view.
    QRect videoRect() const;
    // The lowest in the stacking order of the cards shown over the main
    // area, or null: the tools lie under it.
    QWidget *lowestOpenCard() const;
    // How wide the tools lie over the main area from its left edge: all of
    // it, or up to the layout's side column, whose teacher tile and chat
    // start at the top of the room.
    int toolsWidth() const;
    // Removes the exercise's loading page; whether the student had closed it.
    bool endLoadingPage();
    // The marker list: every call on it passes here.
    void createMarkupWidget();
    void connectMarkupReload();
    // Hides (closes) the marker list when it is showing.
    void hideMarkupWidget();
    // Opens the marker list on the list page with one tab.
    void showMarkupList(bool marks);
    // The marker list's part of showing the window, of a resize and of
    // leaving it.
    void prepareMarkupWidget(bool marks);
    void resizeMarkupWidget();
    void clearMarkupWidget();

    IKWOCefManager *m_cefManager = nullptr;
    KWOPreloadManager *m_preloadManager = nullptr;
    bool m_dragging = false;
    bool m_gameWidgetShown = false;
    QPoint m_pressGlobalPos;
    QPoint m_pressWindowPos;
    ExitConfirmation *m_exitConfirm = nullptr;
    AMaskPopWidget *m_playErrorPop = nullptr;
    ReplayEndNotice *m_endNotice = nullptr;
    ReplayPauseSign *m_pauseSign = nullptr;
    QPointer<AVoiceTalkWidget> m_voiceTalkWidget;
    AVoiceTalkController *m_voiceTalkController = nullptr;
    ReplayRoomController *m_controller = nullptr;
    PlayBack *m_playBack = nullptr;
    QWidget *m_mainbackWidget = nullptr;
    AInteractiveMarkupWidget *m_markupWidget = nullptr;
    AWebInteractWidget *m_gameWidget = nullptr;
    QVBoxLayout *m_mainLayout = nullptr;
    QJsonObject m_livingParams;
    int m_style = 1;
    int m_roomType = 0;
    LivingRoomTitle *m_title = nullptr;
    ReplayNormalRoom *m_normalRoom = nullptr;
    ReplayCartoonRoom *m_cartoonRoom = nullptr;
    QVBoxLayout *m_roomsLayout = nullptr;
    QTimer *m_hideToolTimer = nullptr;
    MessagePacer *m_playbackPacer = nullptr;
    InteractQuestionWidget *m_questionWidget = nullptr;
    QuestionPageGate m_questionPage;
    QPointer<AVoiceScoreWidget> m_voiceScoreWidget;
    QGridLayout *m_gridLayout = nullptr;
    GoldFlight m_goldFlight;
    QJsonArray m_breakpoints;
    QJsonObject m_markInfo;
    // The answer card, vote statistics, red packet and course
    // recommendation, and the operator their requests go through.
    ClassroomCards *m_cards = nullptr;

    // The room data last handed to the layout view.
    QJsonObject m_roomData;
    bool m_playerParamsSet = false;
};
