// The replay window: construction, wiring to the controller and the player,
// showing it for a replay, the auto-hiding tools, window events and leaving.
#include "replayroom/ReplayRoom.h"

#include "classroom/ClassroomCards.h"
#include "interactions/ACourseRecommendWidget.h"
#include "replay/AInteractiveMarkupWidget.h"
#include "widgets/ALoadingPage.h"
#include "widgets/AMaskPopWidget.h"
#include "widgets/AboveSiblings.h"
#include "widgets/LaterTurn.h"
#include "common/AppProperty.h"
#include "common/AppPropertyKeys.h"
#include "interactions/ARedPacketWidget.h"
#include "widgets/AToastWidget.h"
#include "voice/score/AVoiceScoreWidget.h"
#include "voice/talk/AVoiceTalkWidget.h"
#include "interactions/AWebInteractWidget.h"
#include "lesson/ClassroomValues.h"
#include "lesson/MessagePacer.h"
#include "interactions/InteractQuestionWidget.h"
#include "interactions/InteractWindowGeometry.h"
#include "livingroom/LivingRoom.h"
#include "classroom/LivingRoomTitle.h"
#include "interactions/NormalAnswerWidget.h"
#include "shell/PlayerWrapper.h"
#include "rooms/ReplayCartoonRoom.h"
#include "rooms/ReplayNormalRoom.h"
#include "replay/ReplayEndNotice.h"
#include "replay/ReplayPauseSign.h"
#include "replay/ReplayRoomController.h"
#include "rooms/ReplaySitLayout.h"
#include "widgets/ShadowFrame.h"
#include "interactions/VoteResultWidget.h"

#include <trellis/AColorRadiusButton.h>
#include <trellis/AImageButton.h>
#include <playback/PlayBack.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QGridLayout>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The title style sheet is a small installed file; a larger one is not read.
constexpr qint64 MaxTitleStyleBytes = 1 << 20;
// A player error text is logged up to this length.
constexpr int MaxLoggedErrorChars = 512;

} // namespace

ReplayRoom::ReplayRoom(IKWOCefManager *cefManager, QWidget *parent)
    : QWidget(parent)
    , m_cefManager(cefManager)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // Qt holds back the resize event of a hidden widget until it is shown. resizeEvent uses
    // m_mainbackWidget, m_title, m_cards and m_hideToolTimer, and these exist by then, though none
    // of them does yet at this line.
    resize(1230, 778);
    setMinimumSize(1024, 718);
    setObjectName(QStringLiteral("ReplayRoom"));
    m_playbackPacer = new MessagePacer([this](int type, const QString &body) { handlePlaybackMsg(type, body); }, this);
    // The player hands out what is due at each step of its clock in one go.
    m_playbackPacer->setFollowsSteps(true);
    setStyleSheet(QStringLiteral("QWidget#ReplayRoom{ background:#ffffff;}"));
    // Must come before the cards are made: it creates m_mainbackWidget, which ClassroomCards
    // receives below. initUi() itself must not touch m_cards, which is still null while it runs.
    initUi();
    // The main area normally leaves a 5 pixel border of the window free. A translucent background
    // lets the shadow that paintEvent draws there blend with the desktop instead of standing on an
    // opaque frame.
    setAttribute(Qt::WA_TranslucentBackground);
    m_cards = new ClassroomCards(m_mainbackWidget, 100, this);
    connect(m_cards, &ClassroomCards::sigAddDot, this, &ReplayRoom::sigAddDot);
    connect(m_cards, &ClassroomCards::signalUserKickOff, this, &ReplayRoom::signalUserKickOff);
    connect(m_cards, &ClassroomCards::sigToastTip, this, &ReplayRoom::slotShowToast);

    PlayBack *playBack = player();
    connect(playBack, &PlayBack::signal_feedback_breakpoints, this, &ReplayRoom::slotFeedbackBreakpoints);
    connect(playBack, &PlayBack::signal_btn_interact_clicked, this, &ReplayRoom::slotShowInteractWidget);

    m_hideToolTimer = new QTimer(this);
    m_hideToolTimer->setInterval(HideToolMs);
    m_hideToolTimer->setSingleShot(true);
    connect(m_hideToolTimer, SIGNAL(timeout()), this, SLOT(slotHideToolTimerOut()));

    setMouseTracking(true);
    // The activity rule holds over every part of the window: a child that
    // takes the moves over it (a player's view, the chat) keeps them from
    // the window's own handler.
    qApp->installEventFilter(this);
    createMarkupWidget();
}

ReplayRoom::~ReplayRoom()
{
    qInfo() << "ReplayRoom::~ReplayRoom";
    qApp->removeEventFilter(this);
    // The player and its widgets belong to the program-wide holder: take the
    // toolbar back from the main area before the children go, and forget the
    // player's connections to this window.
    if (m_playBack) {
        disconnect(m_playBack, nullptr, this, nullptr);
        // A widget deletes its Qt children, so a toolbar still under m_mainbackWidget would be
        // destroyed with the window while the player goes on using it. It is hidden first because
        // a widget without a parent counts as a window of its own.
        if (QWidget *toolBar = placedToolBar()) {
            toolBar->hide();
            toolBar->setParent(nullptr);
        }
    }
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    // The voice-score widget has no Qt parent.
    delete m_voiceScoreWidget.data();
}

void ReplayRoom::initUi()
{
    // This layout has no parent yet. It gets one further down, through m_mainLayout and the grid
    // of m_mainbackWidget. The deferred room makers run from the event loop, after that chain is
    // complete, so a room inserted later is adopted by m_mainbackWidget.
    m_roomsLayout = new QVBoxLayout;
    m_roomsLayout->setContentsMargins(0, 0, 0, 0);
    m_roomsLayout->setSpacing(0);
    // Each room view takes about as long to make as the rest of the window:
    // they are made on the next turns of the event loop, one per turn (and
    // at the latest when a lesson needs them).
    LaterTurn::runEach(this, {[this] { makeNormalRoom(); }, [this] { makeCartoonRoom(); }});

    m_mainbackWidget = new QWidget(this);
    m_mainbackWidget->setObjectName(QStringLiteral("m_mainbackWidget"));
    m_mainbackWidget->resize(1220, 718);
    m_mainbackWidget->setAttribute(Qt::WA_TranslucentBackground);
    m_mainbackWidget->setStyleSheet(QStringLiteral(
        "QWidget#m_mainbackWidget{background:red;;border-top-left-radius:5px;border-top-right-radius:5px;}"));
    m_mainbackWidget->setMouseTracking(true);
    m_mainbackWidget->move(5, 5);

    m_mainLayout = new QVBoxLayout;
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);
    m_mainLayout->addLayout(m_roomsLayout);
    m_gridLayout = new QGridLayout(m_mainbackWidget);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->addLayout(m_mainLayout, 0, 0);

    // The notices lie in the middle of the picture, beside the side column.
    const auto picture = [this] { return QRect(0, 0, toolsWidth(), m_mainbackWidget->height()); };
    m_endNotice = new ReplayEndNotice(m_mainbackWidget);
    // The area is passed as a function because it changes with the window's size and the active
    // room. Each call goes through toolsWidth(), which builds the active room if it has not been
    // made yet.
    m_endNotice->setArea(picture);
    m_pauseSign = new ReplayPauseSign(m_mainbackWidget);
    m_pauseSign->setArea(picture);

    m_questionWidget = new InteractQuestionWidget(m_cefManager, m_mainbackWidget);
    connect(m_questionWidget, &InteractQuestionWidget::sigAddDot_Y, this, &ReplayRoom::slotAddDot_Y);
    connect(m_questionWidget, &InteractQuestionWidget::signalReload, this, &ReplayRoom::slotLoadingPage);
    connect(m_questionWidget, &InteractQuestionWidget::signalH5LoadFinished, this, &ReplayRoom::slotShowEsercise);
    connect(m_questionWidget, &InteractQuestionWidget::signalCompleteAnswer, this,
            &ReplayRoom::slotEserciseCompleteAnswer);
    m_questionWidget->hide();

    m_gameWidget = new AWebInteractWidget(m_cefManager, m_mainbackWidget);
    m_gameWidget->hide();

    m_title = new LivingRoomTitle(m_mainbackWidget);
    m_title->resize(1414, 50);
    m_title->setObjectName(QStringLiteral("livingRoomTitle"));
    m_title->setMouseTracking(true);
    m_title->setBackButtonVisible(true);
    // Shown, it stays above every card, those opened after it too.
    new AboveSiblings(m_title, AboveSiblings::WindowTitle);
    connect(m_title, SIGNAL(signalBack()), this, SLOT(slotBackClicked()));
    connect(m_title, SIGNAL(signalShowToast(QString)), this, SLOT(slotShowToast(QString)));
    // Its back button asks first.
    m_exitConfirm = new ExitConfirmation(m_mainbackWidget, QStringLiteral("确定要退出教室吗？"), this);
    connect(m_exitConfirm, &ExitConfirmation::aboutToOpen, this, &ReplayRoom::beforeInteractWidgetPopup);
    connect(m_exitConfirm, &ExitConfirmation::accepted, this, &ReplayRoom::slotOnClosed);
}

// The caller must store the room in its member first, since the position is chosen by comparing
// with m_normalRoom. If the cartoon room comes first it is inserted at 0, the count then being 0;
// the normal room is later inserted at 0 too and moves it to 1.
void ReplayRoom::placeRoom(RoomStack *room)
{
    room->resize(1220, 718);
    room->setMouseTracking(true);
    connect(room, &RoomStack::sigAddDot, this, &ReplayRoom::sigAddDot);
    connect(room, &RoomStack::signalVideoSizeChanged, this, &ReplayRoom::slotVideoSizeChanged);
    // The normal room first in the column, whichever came first; below the
    // notices, pop-ups and title made before it.
    m_roomsLayout->insertWidget(room == m_normalRoom ? 0 : m_roomsLayout->count(), room);
    // The insertion above has made m_mainbackWidget the room's parent, so the room goes below that
    // widget's other children. Called before the insertion, lower() would sort it among the
    // window's own children instead.
    room->lower();
}

ReplayNormalRoom *ReplayRoom::normalRoom() const
{
    // The const_cast lets const callers such as toolsWidth() and videoRect() reach a room that is
    // not there yet. A call that looks like a plain query can therefore create widgets and change
    // the layout.
    return m_normalRoom ? m_normalRoom : const_cast<ReplayRoom *>(this)->makeNormalRoom();
}

ReplayCartoonRoom *ReplayRoom::cartoonRoom() const
{
    return m_cartoonRoom ? m_cartoonRoom : const_cast<ReplayRoom *>(this)->makeCartoonRoom();
}

ReplayNormalRoom *ReplayRoom::makeNormalRoom()
{
    if (!m_normalRoom) {
        m_normalRoom = new ReplayNormalRoom(this);
        placeRoom(m_normalRoom);
    }
    return m_normalRoom;
}

ReplayCartoonRoom *ReplayRoom::makeCartoonRoom()
{
    // The deferred turn, the getter and showReplayRoom() can all arrive here in any order. The
    // first one builds the room and the others get the same one back, so its signals are connected
    // once.
    if (!m_cartoonRoom) {
        m_cartoonRoom = new ReplayCartoonRoom(this);
        placeRoom(m_cartoonRoom);
        // A new widget in a layout would appear together with its parent and share the column with
        // the normal room. It stays hidden until resetUi() picks this skin.
        m_cartoonRoom->hide();
    }
    return m_cartoonRoom;
}

PlayBack *ReplayRoom::player()
{
    if (!m_playBack)
        m_playBack = PlayerWrapper::instance()->getPlayBack();
    return m_playBack;
}

QWidget *ReplayRoom::placedToolBar() const
{
    // Until the first replay is shown the toolbar is not the window's: it
    // would show as a window of its own.
    if (!m_playBack)
        return nullptr;
    QWidget *toolBar = m_playBack->ToolsBarObj();
    return toolBar && toolBar->parentWidget() == m_mainbackWidget ? toolBar : nullptr;
}

// Style 1 selects the normal room and every other value the cartoon room. The result is not null,
// because the getters build a missing room, and callers use it without a check.
RoomStack *ReplayRoom::activeRoom() const
{
    if (m_style == 1)
        return normalRoom();
    return cartoonRoom();
}

int ReplayRoom::toolsWidth() const
{
    // The current page of the room may be something other than a sit layout. It then has no side
    // column to spare, and the tools take the full width.
    auto *sit = qobject_cast<ReplaySitLayout *>(activeRoom()->current());
    if (!sit)
        return m_mainbackWidget->width();
    // The column's rectangle is in the layout's own coordinates and has to be mapped to the main
    // area before it is compared. With a main area 1220 wide, a column starting at 920 gives 920,
    // and one starting at 1300 is cut to 1220.
    const QPoint column = sit->mapTo(m_mainbackWidget, sit->sideColumnRect().topLeft());
    return qMin(column.x(), m_mainbackWidget->width());
}

// Qt keeps the children of a widget in stacking order, and raise() moves one to the end of that
// list, so the first match is the lowest card. Cards not made yet are null in the list and match
// nothing, since only a non-null widget is looked up. A card counts only while it is a direct
// child of the main area.
QWidget *ReplayRoom::lowestOpenCard() const
{
    const QList<QWidget *> cards{
        m_cards->answer(),       m_cards->voteResult(), m_cards->redPacket(),       m_questionPage.loadingPage(),
        m_questionWidget,        m_gameWidget,          m_cards->courseRecommend(), m_markupWidget,
        m_voiceTalkWidget.data()};
    // The main area's children in their stacking order, the lowest first.
    for (QObject *child : m_mainbackWidget->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (widget && !widget->isHidden() && cards.contains(widget))
            return widget;
    }
    return nullptr;
}

QRect ReplayRoom::videoRect() const
{
    return activeRoom()->getVideoRect();
}

ALoadingPage *ReplayRoom::loadingPage() const
{
    return m_questionPage.loadingPage();
}

NormalAnswerWidget *ReplayRoom::answerWidget() const
{
    return m_cards->answer();
}

VoteResultWidget *ReplayRoom::voteResultWidget() const
{
    return m_cards->voteResult();
}

ARedPacketWidget *ReplayRoom::redPacketWidget() const
{
    return m_cards->redPacket();
}

ACourseRecommendWidget *ReplayRoom::courseRecommendWidget() const
{
    return m_cards->courseRecommend();
}

void ReplayRoom::setHttpOperator(IKWOHttpOperator *httpOperator)
{
    m_cards->setHttpOperator(httpOperator);
}

IKWOHttpOperator *ReplayRoom::httpOperator() const
{
    return m_cards->httpOperator();
}

AVoiceScoreWidget *ReplayRoom::voiceScoreWidget() const
{
    return m_voiceScoreWidget;
}

AVoiceTalkWidget *ReplayRoom::voiceTalkWidget() const
{
    return m_voiceTalkWidget;
}

QParallelAnimationGroup *ReplayRoom::goldAnimation() const
{
    return m_goldFlight.group();
}

QRect ReplayRoom::replayGeometry(const QRect &screen)
{
    // The same rule as the classroom window's entry.
    return LivingRoom::enterGeometry(screen);
}

void ReplayRoom::setPreloadManager(KWOPreloadManager *manager)
{
    m_preloadManager = manager;
}

void ReplayRoom::setHideToolMs(int ms)
{
    m_hideToolTimer->setInterval(ms);
}

void ReplayRoom::connectController(ReplayRoomController *controller)
{
    // Connecting the same controller again would double its connections, and each replayed message
    // would then be handled twice.
    if (m_controller == controller)
        return;
    if (m_controller) {
        disconnect(m_controller, nullptr, this, nullptr);
        // These connections run from the marker list to the controller and do not end in this
        // window, so the disconnect above does not reach them.
        if (m_markupWidget)
            disconnect(m_markupWidget, nullptr, m_controller, nullptr);
    }
    m_controller = controller;
    if (!controller)
        return;
    using C = ReplayRoomController;
    connect(controller, &C::signal_clean_im, this, &ReplayRoom::onCleanIM);
    connect(controller, &C::signal_update_im, this, &ReplayRoom::onUpdateIM);
    connect(controller, &C::signal_playback_msg, this, &ReplayRoom::onPlaybackMsg);
    // The player outlives a change of controller and its connections are not undone above.
    // UniqueConnection keeps a second controller from adding them again, which would make one
    // click on the mark button run the slot twice.
    connect(player(), &PlayBack::signal_btn_mark_clicked, this, &ReplayRoom::slotShowMarkWidget, Qt::UniqueConnection);
    connect(player(), &PlayBack::signal_play_ended, m_endNotice, &ReplayEndNotice::setEnded, Qt::UniqueConnection);
    connect(player(), &PlayBack::signal_play_paused, m_pauseSign, &ReplayPauseSign::setPaused, Qt::UniqueConnection);
    connect(controller, &C::signalMarkerList, this, &ReplayRoom::slotUpdateMarkInfo);
    connect(controller, &C::signalSpecialCourseInfo, this, &ReplayRoom::slotUpdateSpecialCourseInfo);
    connect(controller, &C::signalReplayPlayError, this, &ReplayRoom::slotPlayError);
    connectMarkupReload();
    // The controller may go before the window: forget it then.
    connect(controller, &QObject::destroyed, this, [this, controller]() {
        // The pointer is only compared, not used: when destroyed is emitted the object is no
        // longer a full ReplayRoomController. The comparison keeps a controller set later from
        // being forgotten by mistake.
        if (m_controller == controller)
            m_controller = nullptr;
    });
}

void ReplayRoom::showReplayRoom()
{
    qInfo() << "ReplayRoom::showReplayRoom";
    // resetUi() uses m_normalRoom and m_cartoonRoom directly, without the getters that build them.
    // Both must exist before it runs, even if the replay is opened before their deferred turns
    // came.
    makeNormalRoom();
    makeCartoonRoom();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(replayGeometry(screen->geometry()));
    resetUi();
    show();

    const bool marks = kwo::AppProperty::text(kwo::appkey::CourseTypeFlag) == QLatin1String("1");
    player()->SetToolBarMarkBtnShowHide(marks);
    prepareMarkupWidget(marks);
    if (m_controller)
        m_controller->getMarkListInfo();
    // From here on placedToolBar() finds the toolbar. Giving a widget a new parent hides it, so
    // the setToolsVisible(true) at the end has to come after this to place and show it.
    if (QWidget *toolBar = player()->ToolsBarObj())
        toolBar->setParent(m_mainbackWidget);

    // While this property is false, setToolsVisible(false) just restarts the timer and
    // beforeInteractWidgetPopup() does nothing. It is set here so that the tools shown next can
    // hide again.
    qApp->setProperty(kwo::appkey::IsHideTitle, true);
    setToolsVisible(true);
}

void ReplayRoom::resetUi()
{
    PlayBack *playBack = player();
    if (!m_playerParamsSet) {
        m_playerParamsSet = true;
        playBack->SetPublicParam(kwo::AppProperty::text(kwo::appkey::AppVersion));
        playBack->SetClassID(kwo::AppProperty::text(kwo::appkey::ClassId));
        playBack->SetETParam({kwo::AppProperty::text(kwo::appkey::UserId),
                              kwo::AppProperty::text(kwo::appkey::CourseId), kwo::AppProperty::text(kwo::appkey::RyId),
                              kwo::AppProperty::text(kwo::appkey::LessonId)});
    }
    if (m_controller)
        m_livingParams = m_controller->getLivingParams();
    const QJsonObject lesson = m_livingParams.value(QStringLiteral("courseLessonDto")).toObject();
    const QJsonObject teacher = m_livingParams.value(QStringLiteral("teacherLiveRoomSignDto")).toObject();

    // Must run before the room data is put together, which carries m_roomType, and before the skin
    // is chosen from m_style. Without a controller both keep their previous values.
    if (m_controller)
        applyLiveMode(lesson);

    // toVariant().toString() accepts text and numbers alike: a userFlag of 3 becomes "3", and a
    // missing field becomes an empty string.
    m_roomData = QJsonObject{
        {"roomType", m_roomType},
        {"bLivingStart", 1},
        {"muteStatus", 0},
        {"welcomeTip", lesson.value(QStringLiteral("welcomeTip")).toVariant().toString()},
        {"userFlag", teacher.value(QStringLiteral("userFlag")).toVariant().toString()},
        {"userName", teacher.value(QStringLiteral("userName")).toVariant().toString()},
    };
    if (classroom::countOf(lesson.value(QStringLiteral("courseType"))) == 8 && m_controller)
        m_controller->getSpecialCourseStudentList();

    m_title->setLessonName(kwo::AppProperty::text(kwo::appkey::LessonName));
    QFile style(QStringLiteral("qssDir:/roomTitle/livingRoomTitle.qss"));
    // The size is checked before reading, so a file over 1 << 20 = 1048576 bytes is left alone. If
    // the file is missing or too large, the title keeps the style sheet it already has.
    if (style.open(QIODevice::ReadOnly) && style.size() <= MaxTitleStyleBytes)
        m_title->setStyleSheet(QString::fromUtf8(style.readAll()));

    if (m_style == 1) {
        m_normalRoom->setData(m_roomData);
        m_normalRoom->show();
        m_cartoonRoom->hide();
    } else {
        m_cartoonRoom->setData(m_roomData);
        m_cartoonRoom->show();
        m_normalRoom->hide();
    }
    // The title starts hidden, and showReplayRoom() brings it back through setToolsVisible(true).
    // If resetUi() is called on its own, the next mouse activity shows it, since onActivity()
    // looks at exactly this state.
    m_title->hide();
}

// Mode 302 with cartoon mode 1 gives room type 1 and style 0; mode 303 with cartoon mode 0 gives
// room type 0 and style 1. An unknown live mode is logged and leaves the room type as it was,
// while the style still follows the cartoon mode.
void ReplayRoom::applyLiveMode(const QJsonObject &lesson)
{
    const int liveMode = classroom::countOf(lesson.value(QStringLiteral("liveMode")));
    if (liveMode == 302)
        m_roomType = 1;
    else if (liveMode == 303 || liveMode == 306)
        m_roomType = 0;
    else
        qWarning() << "Error Unknow liveMode:" << liveMode;
    const int cartoonMode = classroom::countOf(lesson.value(QStringLiteral("liveCartoonMode")));
    m_style = cartoonMode != 1 ? 1 : 0;
    // This has to stay after the general rule, which it overrides: mode 306 uses the cartoon skin
    // even when the cartoon mode is not 1.
    if (liveMode == 306)
        m_style = 0;
}

void ReplayRoom::setToolsVisible(bool show)
{
    QWidget *toolBar = placedToolBar();
    if (show) {
        m_title->move(0, 0);
        m_title->show();
        m_title->setGeometry(0, 0, toolsWidth(), TitleHeight);
        if (toolBar) {
            // The place is worked out anew on each showing, because the window's size or the side
            // column may have changed while the tools were hidden. With a main area 800 high the
            // toolbar starts at 800 - 120 = 680.
            toolBar->setGeometry(0, m_mainbackWidget->height() - ToolBarHeight, toolsWidth(), ToolBarHeight);
            toolBar->show();
            toolBar->raise();
        }
        m_title->show();
        m_title->raise();
        // The title with its back button over every card: the way out is
        // never covered. The toolbar lies over the room but under an open
        // card, whose buttons keep their clicks.
        if (QWidget *card = lowestOpenCard()) {
            // stackUnder() works between siblings, and both widgets are direct children of
            // m_mainbackWidget by the way they were looked up. Being under the lowest open card
            // puts the toolbar under all the others too.
            if (toolBar)
                toolBar->stackUnder(card);
        }
        m_hideToolTimer->start();
        return;
    }
    if (qApp->property(kwo::appkey::IsHideTitle).toBool()) {
        m_title->hide();
        if (toolBar)
            toolBar->hide();
        m_hideToolTimer->stop();
    } else {
        // Hiding is not allowed at the moment. The timer fires once per start, so it is started
        // again and the question comes up anew after the next interval.
        m_hideToolTimer->start();
    }
}

void ReplayRoom::slotHideToolTimerOut()
{
    qInfo() << "ReplayRoom::slotHideToolTimerOut";
    setToolsVisible(false);
}

void ReplayRoom::slotHideBottomWidget(bool isShowAnimation)
{
    Q_UNUSED(isShowAnimation)
    setToolsVisible(true);
}

// Runs on every mouse move, so the usual case costs no more than a timer restart. Placing and
// stacking the tools happens only on the first move after they were hidden.
void ReplayRoom::onActivity()
{
    if (m_title->isHidden())
        setToolsVisible(true);
    else
        m_hideToolTimer->start();
}

void ReplayRoom::beforeInteractWidgetPopup()
{
    qInfo() << "ReplayRoom::beforeInteractWidgetPopup";
    // Unlike setToolsVisible(false), this leaves the timer alone when hiding is not allowed, so a
    // wait already running keeps its remaining time.
    if (!qApp->property(kwo::appkey::IsHideTitle).toBool())
        return;
    m_title->hide();
    if (QWidget *toolBar = placedToolBar())
        toolBar->hide();
    m_hideToolTimer->stop();
}

void ReplayRoom::leaveEvent(QEvent *event)
{
    qInfo() << "ReplayRoom::leaveEvent";
    setToolsVisible(false);
    QWidget::leaveEvent(event);
}

void ReplayRoom::mouseChanged(bool isPressed)
{
    onActivity();
    if (isPressed)
        player()->SetPlayPause();
}

void ReplayRoom::mousePressEvent(QMouseEvent *event)
{
    // Key events go to the widget that has the focus. Taking it back from a child, such as the
    // chat, lets the space key reach keyPressEvent.
    setFocus(Qt::OtherFocusReason);
    onActivity();
    player()->SetPlayPause();
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_pressGlobalPos = event->globalPos();
        m_pressWindowPos = frameGeometry().topLeft();
    }
}

// The new position is computed from where the drag began, not from the last move, so no error
// builds up. A window at (100, 80) pressed at (500, 300) and dragged to (530, 290) moves to (130,
// 70).
void ReplayRoom::mouseMoveEvent(QMouseEvent *event)
{
    onActivity();
    if (m_dragging)
        move(m_pressWindowPos + (event->globalPos() - m_pressGlobalPos));
}

bool ReplayRoom::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sits on the application and sees the events of all its objects, so the cheap type
    // test comes first. Moves over the window itself are left to mouseMoveEvent. isAncestorOf()
    // stops at window borders, so moves over a separate dialog do not count. The event is passed
    // on in either case.
    if (event->type() == QEvent::MouseMove && watched != this && watched->isWidgetType()
        && isAncestorOf(static_cast<QWidget *>(watched)))
        onActivity();
    return QWidget::eventFilter(watched, event);
}

void ReplayRoom::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
}

void ReplayRoom::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Space)
        return;
    qInfo() << "ReplayRoom::keyPressEvent";
    player()->SetPlayPause();
    setToolsVisible(true);
}

void ReplayRoom::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    ShadowFrame::paint(painter, size(), Qt::black);
}

void ReplayRoom::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->geometry().size() : size();
    // The border stays as long as either side is smaller than the screen. At 1434 x 810 on a 1920
    // x 1080 screen the main area is 1424 x 800 at (5, 5); at 1920 x 1080 it fills the window from
    // (0, 0). Without a screen the window's own size is the measure, which also means filling it.
    if (w < screenSize.width() || h < screenSize.height())
        m_mainbackWidget->setGeometry(5, 5, w - 10, h - 10);
    else
        m_mainbackWidget->setGeometry(0, 0, w, h);
    const QSize main = m_mainbackWidget->size();

    if (m_questionWidget)
        m_questionWidget->setGeometry(InteractWindowGeometry::forContainer(main));
    // The tools' geometry belongs to the old size. They are asked to hide here, and
    // setToolsVisible(true) computes their place again when they return.
    setToolsVisible(false);
    m_cards->placeRedPacket(QRect(5, 5, w - 10, h - 10));
    if (VoteResultWidget *vote = m_cards->voteResult())
        vote->setFixedSize(main);
    resizeMarkupWidget();
    updateCourseRecommendPos();
}

void ReplayRoom::restoreNetworkStatus()
{
    qInfo() << "ReplayRoom::restoreNetworkStatus";
    if (m_questionWidget && m_questionWidget->isVisible())
        m_questionWidget->reload();
}

void ReplayRoom::slotShowToast(QString text)
{
    AToastWidget::showOver(this, text);
}

// The value arrives as a copy, so the sender's object stays as it is, and fields already present
// under these three names are replaced. The log gets an excerpt, the signal the whole object.
void ReplayRoom::slotAddDot_Y(QJsonObject value)
{
    value.insert(QStringLiteral("userId"), kwo::AppProperty::text(kwo::appkey::QvzStudentId));
    value.insert(QStringLiteral("timestamp"), QDateTime::currentMSecsSinceEpoch());
    value.insert(QStringLiteral("liveType"), 2);
    qInfo().noquote() << "ReplayRoom::slotAddDot_Y"
                      << "dotJson ==="
                      << kwo::LogMask::excerpt(QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact)),
                                               classroom::LoggedEventBytes);
    emit sigAddDot_Y(value);
}

void ReplayRoom::slotFeedbackBreakpoints(QJsonArray data)
{
    m_breakpoints = data;
}

void ReplayRoom::slotBackClicked()
{
    qInfo() << "ReplayRoom::slotBackClicked";
    m_exitConfirm->open();
}

void ReplayRoom::slotPlayError(QString error)
{
    qWarning() << "ReplayRoom::slotPlayError" << error.left(MaxLoggedErrorChars);
    // An error reported while the window is hidden is only logged; a notice prepared now would
    // otherwise greet the next replay.
    if (!isVisible())
        return;
    if (!m_playErrorPop) {
        m_playErrorPop = new AMaskPopWidget(m_mainbackWidget);
        m_playErrorPop->setObjectName(QStringLiteral("playErrorPop"));
        m_playErrorPop->confirmButton()->setObjectName(QStringLiteral("playErrorLeaveButton"));
        m_playErrorPop->setText(QStringLiteral("回放播放出错了"));
        m_playErrorPop->setSubText(QStringLiteral("请退出后重新进入"));
        m_playErrorPop->setButtonText(QStringLiteral("退出"));
        m_playErrorPop->setPopType(0);
        // Connected once, where the notice is made. It is reused for later errors, and connecting
        // on each of them would run slotOnClosed() several times for a single click.
        connect(m_playErrorPop, &QDialog::accepted, this, &ReplayRoom::slotOnClosed);
    }
    // An open exit question would compete with this notice for the same decision, and both lead to
    // slotOnClosed().
    m_exitConfirm->hide();
    beforeInteractWidgetPopup();
    m_playErrorPop->move(0, 0);
    m_playErrorPop->setFixedSize(m_mainbackWidget->size());
    m_playErrorPop->show();
    m_playErrorPop->raise();
}

// A close request does not close the window but asks the exit question. Only its confirmation
// leaves the replay, through slotOnClosed() and beforeLeaveRoom(). A minimized window is restored
// so that the question can be seen, and ignoring the event keeps Qt from hiding the window.
void ReplayRoom::closeEvent(QCloseEvent *event)
{
    qInfo() << "ReplayRoom::closeEvent";
    slotBackClicked();
    if (isMinimized())
        showNormal();
    event->ignore();
}

void ReplayRoom::slotOnClosed()
{
    qInfo() << "ReplayRoom::slotOnClosed";
    const QJsonObject lesson = m_livingParams.value(QStringLiteral("courseLessonDto")).toObject();
    const QJsonObject dot{{"userId", kwo::AppProperty::text(kwo::appkey::UserId)},
                          {"courseId", kwo::AppProperty::text(kwo::appkey::CourseId)},
                          {"diyLessonId", lesson.value(QStringLiteral("diyLessonId")).toVariant().toString()}};
    emit sigAddDot(QStringLiteral("KWOZXJSDZXZB_73"), QString::fromUtf8(QJsonDocument(dot).toJson()));
    // The member is tested rather than calling cartoonRoom(), which would build the room just to
    // tell it that it is closing.
    if (m_cartoonRoom)
        m_cartoonRoom->onRoomClosed();
    beforeLeaveRoom(false);
}

void ReplayRoom::beforeLeaveRoom(bool isExitApp)
{
    if (m_playErrorPop)
        m_playErrorPop->hide();
    m_endNotice->setEnded(false);
    m_pauseSign->setPaused(false);
    // The recorded messages still waiting belong to the replay being left,
    // and so do its pages: none of them reaches the next replay.
    m_playbackPacer->clear();
    if (m_questionWidget)
        m_questionWidget->closeWeb();
    if (m_gameWidget)
        m_gameWidget->closeWeb();
    // The exercise's loading page and a voice talk end with the replay: the
    // next one must not open under them.
    endLoadingPage();
    slotVoiceTalkClose(false);
    m_cards->closeVoteResult();
    m_cards->closeRedPacket();
    m_cards->closeAnswer();
    hideMarkupWidget();
    // The QPointer turns null once the widget is deleted. A second leave skips this block, and the
    // delete in the destructor then has nothing to do.
    if (m_voiceScoreWidget) {
        m_gridLayout->removeWidget(m_voiceScoreWidget);
        delete m_voiceScoreWidget.data();
    }
    onCourseRecommendEnd();
    // m_style changes only when the next replay is prepared, so this is still the room of the
    // replay being left.
    activeRoom()->resetRoom();
    clearMarkupWidget();
    m_breakpoints = QJsonArray();
    m_markInfo = QJsonObject();
    qApp->setProperty(kwo::appkey::GroupId, QString());
    qApp->setProperty(kwo::appkey::GroupName, QString());
    m_gameWidgetShown = false;
    m_title->uncheckEyeProtection();
    // The property may hold no object, in which case nothing is called. The method is found by its
    // name at run time, so renaming it would not fail the build, and the queued call runs on a
    // later turn of the event loop.
    if (auto *eye = qApp->property(kwo::appkey::EyeProtection).value<QObject *>())
        QMetaObject::invokeMethod(eye, "setEyeProtectionMode", Qt::QueuedConnection, Q_ARG(bool, false));
    qInfo() << "ReplayRoom::beforeLeaveRoom"
            << "isExitApp  ==" << isExitApp;
    // Stays the last statement: receivers find the window already cleared, and nothing after it
    // relies on members that a receiver may have changed.
    emit sigLeaveRoom(isExitApp);
}
