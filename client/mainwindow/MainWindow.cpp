/*
 * Builds the student's main window and joins the network, hub and browser services to its pages.
 * The constructor gets the network operators first, because initUi connects to one of them, and
 * initUi then puts the home page and the lesson page into one stack and ties their signals to
 * slots of this window. The browser manager is fetched on first need through cefManager, whether
 * for the warm-up or for a page, and is configured before it is handed out. Messages from the hub
 * arrive in customEvent; at exit, release leaves the rooms before the destructor deletes the
 * parentless windows.
 */
#include "mainwindow/MainWindow.h"

#include "common/AppPropertyKeys.h"
#include "widgets/KitResources.h"
#include "widgets/ShadowFrame.h"

#include "shell/CIPCServer.h"
#include "mainwindow/CoverWidget.h"
#include "mainwindow/KWOCefLoader.h"
#include "mainwindow/KWOCefWarmUp.h"
#include "services/KWOPreloadManager.h"
#include "shell/KWOProgramObjects.h"
#include "services/KWOResumeWatcher.h"
#include "mainwindow/KWOStudentEntry.h"
#include "services/KWOTokenOperater.h"
#include "services/KWOWebsocketManager.h"
#include "shell/MyEvent.h"

#include "home/AllCourseWidget.h"
#include "group/AudioPlayer.h"
#include "devicetest/DeviceTestWidget.h"
#include "course/LessonWidget.h"
#include "lesson/VideoUser.h"
#include "livingroom/LivingRoom.h"
#include "lesson/LivingRoomController.h"
#include "replayroom/ReplayRoom.h"
#include "replay/ReplayRoomController.h"
#include "course/StudentSelectListWidget.h"
#include "home/TitleWidget.h"
#include <kwocef/IKWOCefManager.h>
#include <kwonetwork/KWONetworkCenter.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QMediaPlayer>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <memory>

// Stands outside the unnamed namespace because Q_INIT_RESOURCE declares an external function and
// cannot be used inside a namespace.
static void initMainWindowResources()
{
    Q_INIT_RESOURCE(kwomainwindow);
}

namespace {
// The resources are registered once per process, while the image folder is handed over again with
// each window built.
void ensureMainWindowPictures()
{
    static bool initialised = false;
    if (!initialised) {
        initMainWindowResources();
        initialised = true;
    }
    kwowidgets::appendImageFolder(QStringLiteral(":/kwomainwindow/imageDir"));
}

// Plays the count-down sound muted once, so that the first sound of a lesson
// starts without delay; the player goes when the sound has ended. Without a
// sound backend or device its error is logged once and nothing else happens.
void startSoundWarmUp(QWidget *window)
{
    QMediaPlayer *player = AudioPlayer::createEffectPlayer(QStringLiteral("from321.wav"), true, window);
    // With player as the context object, the connection goes away with it, so the lambda never
    // sees a deleted player.
    QObject::connect(player, &QMediaPlayer::positionChanged, player, [player](qint64 position) {
        // The duration is 0 until the media has been loaded; without the first test, a position of
        // 0 would equal it and end the player before it had played. With a duration of 3000 the
        // player goes at position 3000.
        if (player->duration() > 0 && position == player->duration()) {
            // Detached first, so that the window no longer owns a player that is already waiting
            // for its deletion. The deletion is deferred because this code runs inside the
            // player's own signal.
            player->setParent(nullptr);
            player->deleteLater();
        }
    });
    // Shared, because the flag must outlive this function and a lambda that is not mutable could
    // not change a bool captured by value.
    auto logged = std::make_shared<bool>(false);
    QObject::connect(player, QOverload<QMediaPlayer::Error>::of(&QMediaPlayer::error), player,
                     [player, logged](QMediaPlayer::Error) {
                         if (*logged)
                             return;
                         *logged = true;
                         qWarning().noquote() << "MainWindow: sound warm-up failed:" << player->errorString();
                     });
}
} // namespace

// A center passed in takes the place of the program's own one; with null, KWONetworkCenter
// supplies it. All operators used below come from that one object.
MainWindow::MainWindow(QWidget *parent, IKWONetworkCenter *center)
    : QWidget(parent)
{
    ensureMainWindowPictures();
    setObjectName(QStringLiteral("mainWindow"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    m_preloadManager = new KWOPreloadManager(this);

    m_networkCenter = center ? center : KWONetworkCenter::getInstance(this);
    m_httpOperator = m_networkCenter->getIKWOHttpOperator();
    m_resOperator = m_networkCenter->getIKWOResOperator();
    m_resOperator->setDownloadConfig(QJsonObject{{"download_thread", 3}});
    m_networkDetector = m_networkCenter->getIKWONetworkDecetor();
    // The first state is asked for here, as the signal connected below reports only from then on.
    // The property is set before initUi, so the widgets built there can already read it.
    m_networkOnline = m_networkDetector->checkNetwork(3000);
    qApp->setProperty(kwo::appkey::NetworkStatus, m_networkOnline);
    m_preloadManager->setOperators(m_httpOperator, m_resOperator);

    m_websocketManager = new KWOWebsocketManager(this);
    m_websocketManager->setHttpOperator(m_httpOperator);
    // The monitor reaches the program's hub by the full path it listens on.
    m_websocketManager->setHubAddress(CIPCServer::serverPath(QString::fromLatin1(KWOStudentEntry::kHubName)));

    connect(m_websocketManager, SIGNAL(signalLessonUpdate(QJsonObject)), this,
            SLOT(slotReceiveUpdateLesson(QJsonObject)));
    connect(m_networkDetector->getObject(), SIGNAL(sglNetWorkState(bool)), this, SLOT(slotNetworkStatus(bool)));
    m_requests.setOperator(m_httpOperator);
    connect(&m_requests, &KWORequestsUnderWay::answered, this, &MainWindow::slotAnswered);
    connect(&m_requests, &KWORequestsUnderWay::failed, this, &MainWindow::slotFailed);
    QObject *http = m_httpOperator->getObject();
    // The operators offer their signals through a plain QObject, so these connections go by text:
    // a changed name or parameter list still compiles and shows up only as a warning at run time.
    connect(http, SIGNAL(sglHttpRequestError(QString, int, QString)), this,
            SLOT(slotHttpRequestError(QString, int, QString)));
    connect(http, SIGNAL(sglHttpRequestNetworkError(QString, int)), this, SLOT(slotHttpNetworkError(QString, int)));
    connect(http, SIGNAL(sglhttptimeout(QString)), this, SLOT(slotHttpTimeOut(QString)));
    QObject *res = m_resOperator->getObject();
    connect(res, SIGNAL(signalDownloadFinished(bool, QJsonObject)), this,
            SLOT(slotDownloadFinished(bool, QJsonObject)));
    connect(res, SIGNAL(signalDownloadWait(QJsonObject)), this, SLOT(slotDownloadWait(QJsonObject)));
    // The signal's unusual spelling has to match the emitter's letter for letter, or the
    // connection is not made.
    connect(res, SIGNAL(signalDownloadPasued(QJsonObject)), this, SLOT(slotDownloadPasued(QJsonObject)));

    // Resume from sleep: refresh the token, then bring the pages up to date.
    m_resumeWatcher = new KWOResumeWatcher(this);
    connect(m_resumeWatcher, &KWOResumeWatcher::signalResumed, this, &MainWindow::slotOnSystemWakeUp);

    // Leaves the window's rim transparent, so that the shadow drawn by paintEvent blends with the
    // desktop.
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QStringLiteral(".MainWindow{background:#FAFAFA}"));
    resize(1434, 810);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);

    // Needs m_resOperator, whose progress signal it connects, and so comes after the network part.
    initUi();

    setMouseTracking(true);
    setMinimumSize(1024, 718);
}

MainWindow::~MainWindow()
{
    qDebug() << "MainWindow::~MainWindow";
    // The room windows have no parent; each goes before its controller.
    delete m_livingRoom;
    // Cleared because child widgets and controllers are destroyed only after this body; what still
    // runs then finds null, not a deleted window.
    m_livingRoom = nullptr;
    delete m_replayRoom;
    m_replayRoom = nullptr;
    // The student list and the device test have no parent: they go with the window.
    delete m_studentListWidget;
    m_studentListWidget = nullptr;
    delete m_deviceTestWidget;
    m_deviceTestWidget = nullptr;
}

void MainWindow::initUi()
{
    m_coverWidget = new CoverWidget(this);
    m_coverWidget->resize(size());
    m_coverWidget->hide();

    m_deviceTestWidget = new DeviceTestWidget(nullptr);
    m_deviceTestWidget->hide();

    m_studentListWidget = new StudentSelectListWidget(nullptr);
    connect(m_studentListWidget, SIGNAL(selectedStuData(QJsonObject)), this, SLOT(slotStudentSelected(QJsonObject)));
    connect(m_studentListWidget, &StudentSelectListWidget::leftWithoutPick, this, &MainWindow::slotStudentListLeft);

    m_mainStack = new QStackedWidget(this);
    m_mainStack->resize(1024, 768);
    m_mainStack->setMouseTracking(true);
    // The offset keeps the pages clear of the shadow frame that paintEvent draws around the
    // window.
    m_mainStack->move(10, 10);

    m_lessonWidget = new LessonWidget(m_mainStack);
    m_lessonWidget->setTitleWindow(this);

    m_homePage = new QWidget(m_mainStack);
    m_homePage->resize(1024, 768);
    m_homePage->setMouseTracking(true);
    connect(m_resOperator->getObject(), SIGNAL(signalDownloadProgress(QJsonObject, int, QString)), this,
            SLOT(slotDownloadProgress(QJsonObject, int, QString)));
    // The order of these two calls fixes the indexes: 0 is the home page, 1 the lesson page,
    // although the lesson widget was created first.
    m_mainStack->addWidget(m_homePage);
    m_mainStack->addWidget(m_lessonWidget);
    m_mainStack->setCurrentIndex(0);

    m_titleWidget = new TitleWidget(m_homePage);
    m_titleWidget->setMainWindow(this);
    m_titleWidget->setStyleSheet(
        QStringLiteral("TitleWidget{background:#FAFAFA;border-top-left-radius:8px;border-top-right-radius:8px;}"));
    auto *logo = new QLabel(m_titleWidget);
    logo->setFixedSize(112, 24);
    // Read once while the window is built, with a case-sensitive search: the property must be set
    // before, and a later change leaves the logo as it is.
    const bool didir = qApp->property(kwo::appkey::BusinessName).toString().contains(QLatin1String("Didir"));
    logo->setStyleSheet(didir ? QStringLiteral("QLabel{border-image:url(imageDir:/title/titleLogo_didir.png);}")
                              : QStringLiteral("QLabel{border-image:url(imageDir:/title/titleLogo.png);}"));
    m_titleWidget->insertWidget(logo);

    m_courseStack = new QStackedWidget(m_homePage);
    m_courseStack->resize(1024, 634);
    m_courseStack->setStyleSheet(QStringLiteral("background:#FAFAFA"));
    m_courseStack->setMouseTracking(true);

    m_allCourseWidget = new AllCourseWidget(this);
    m_allCourseWidget->setObjectName(QStringLiteral("allCourseWidget"));
    m_allCourseWidget->resize(1024, 634);
    m_allCourseWidget->setMouseTracking(true);
    // addWidget moves the widget from this window into the stack, which owns it from then on. It
    // becomes index 0; the page for an empty course list, added below, becomes index 1.
    m_courseStack->addWidget(m_allCourseWidget);

    auto *emptyPage = new QWidget(m_courseStack);
    emptyPage->resize(1024, 634);
    m_noCourseLabel = new QWidget(emptyPage);
    m_noCourseLabel->setObjectName(QStringLiteral("noCourseLabel"));
    // Lets a plain QWidget draw the border image of its style sheet.
    m_noCourseLabel->setAttribute(Qt::WA_StyledBackground);
    m_noCourseLabel->setFixedSize(390, 203);
    m_noCourseLabel->setStyleSheet(QStringLiteral("border-image:url(:/images/nocourse.png);"));
    auto *emptyLayout = new QVBoxLayout(emptyPage);
    // The bottom margin lifts the picture by half its size: at a height of 634 its centre lies at
    // (634 - 80) / 2 = 277 instead of 317.
    emptyLayout->setContentsMargins(0, 0, 0, 80);
    emptyLayout->setSpacing(0);
    emptyLayout->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(m_noCourseLabel);
    m_courseStack->addWidget(emptyPage);
    m_courseStack->setCurrentIndex(0);

    auto *homeLayout = new QVBoxLayout(m_homePage);
    homeLayout->setContentsMargins(0, 0, 0, 0);
    homeLayout->setSpacing(0);
    homeLayout->addWidget(m_titleWidget);
    homeLayout->addWidget(m_courseStack);

    startSoundWarmUp(this);

    connect(KWOProgramObjects::ipcServer(), SIGNAL(siganlClientDisconnect(int)), this,
            SLOT(slotIPCClientDisconnect(int)));

    // The window's signalDownloadFinished fans out to the student list, the lesson page, the
    // course list and the title bars, so each of them gets every emission, not just those for its
    // own files.
    connect(this, &MainWindow::signalDownloadFinished, m_studentListWidget,
            &StudentSelectListWidget::updateStudentPhoto);
    connect(m_lessonWidget, &LessonWidget::requestForReplaySignal, this, &MainWindow::slotReplayRoom);
    connect(m_lessonWidget, &LessonWidget::requestForLivingSignal, this, &MainWindow::slotLivingClicked);
    connect(m_lessonWidget, &LessonWidget::returnSignal, this, &MainWindow::slotReturn);
    connect(m_lessonWidget, &LessonWidget::signalStartDownload, this, &MainWindow::slotDownloadFiles);
    connect(m_lessonWidget, &LessonWidget::signalDownloadPause, this, &MainWindow::slotDownloadStop);
    connect(m_lessonWidget, &LessonWidget::addDotSignal, this, &MainWindow::slotAddDot);
    connect(m_lessonWidget, &LessonWidget::colseSignal, this, &MainWindow::slotShowClosedDialog);
    connect(m_lessonWidget, &LessonWidget::showLearningFilesWidget, this, &MainWindow::slotShowLearningFilesWidget);
    connect(m_lessonWidget, &LessonWidget::signalAddTeacherWeChat, this, &MainWindow::addTeacherWechat);
    connect(m_lessonWidget, &LessonWidget::signalShowToast, this, &MainWindow::slotShowToast);
    connect(this, &MainWindow::signalDownloadFinished, m_lessonWidget, &LessonWidget::slotDownloadFinished);
    // The lesson page may have no title bar; its connections are then left out. Where it has one,
    // false makes its refresh reload the open course instead of the course list.
    if (TitleWidget *lessonTitle = m_lessonWidget->getTitleBar())
        connectTitleBar(lessonTitle, false);
    connectTitleBar(m_titleWidget, true);
    // Lets code of this window emit a dot as the pages do and end up in the same slot.
    connect(this, &MainWindow::addDotSignal, this, &MainWindow::slotAddDot);

    connect(m_allCourseWidget, &AllCourseWidget::sglCourseID, this, &MainWindow::slotCourseSelected);
    connect(m_allCourseWidget, &AllCourseWidget::requestForLivingSignal, this, &MainWindow::slotLivingClicked);
    connect(m_allCourseWidget, &AllCourseWidget::sglAddDot, this, &MainWindow::slotAddDot);
    connect(this, &MainWindow::signalDownloadFinished, m_allCourseWidget, &AllCourseWidget::signalDownloadFinished);
}

void MainWindow::connectTitleBar(TitleWidget *title, bool homeTitle)
{
    connect(title, &TitleWidget::signalClosed, this, &MainWindow::slotShowClosedDialog);
    connect(title, &TitleWidget::signalChangeUser, this, &MainWindow::slotShowStudentListWidget);
    connect(title, &TitleWidget::showDeviceSettingWidget, this, &MainWindow::showDeviceSettingWidget);
    connect(title, &TitleWidget::signalShowFileSaveWidget, this, &MainWindow::slotShowFileSaveWidget);
    connect(title, &TitleWidget::signalShowSwitchOpenglWidget, this, &MainWindow::slotShowSwitchOpenglWidget);
    connect(title, &TitleWidget::signalShowToast, this, &MainWindow::slotShowToast);
    connect(title, &TitleWidget::signalGetOfficialAccounts, this, &MainWindow::getWechatOfficeAccount);
    connect(this, &MainWindow::signalDownloadFinished, title, &TitleWidget::slotDownloadFile);
    if (homeTitle) {
        // Only the home title's dots are connected here; for the lesson page, initUi connects the
        // page's own addDotSignal.
        connect(title, &TitleWidget::addDotSignal, this, &MainWindow::slotAddDot);
        connect(title, &TitleWidget::signalRefreshData, this, &MainWindow::getAllCourseData);
    } else {
        connect(title, &TitleWidget::signalRefreshData, this, &MainWindow::refreshCourseDetail);
    }
}

void MainWindow::refreshCourseDetail()
{
    // A refresh asked for while a request is under way is dropped, not queued.
    if (!m_requestIdle)
        return;
    // Cleared before the request goes out, so that a second click cannot start another one;
    // refreshing stays blocked until the flag is set again.
    m_requestIdle = false;
    setCoverWidgetVisible(true);
    m_detailCover = true;
    getCourseDetail(m_courseId);
}

// Null when web pages are switched off or the plug-in does not load, so callers have to test the
// result. A failed load leaves m_cefManager null and is tried again by the next call.
IKWOCefManager *MainWindow::cefManager()
{
    if (!m_cefManager) {
        // Only the exact text "off" counts; "OFF" or "0" leaves web pages on.
        if (qEnvironmentVariable(kWebPagesSetting) == QLatin1String("off")) {
            if (!m_webPagesOffReported)
                qWarning("MainWindow: web pages are off (%s=off)", kWebPagesSetting);
            // initCefManager uses the same flag, so only the first of these warnings reaches the
            // log, however often a page is asked for.
            m_webPagesOffReported = true;
            return nullptr;
        }
        if (!initCefManager())
            return nullptr;
    }
    return m_cefManager;
}

bool MainWindow::initCefManager()
{
    qDebug() << "MainWindow::initCefManager";
    const QString program = QCoreApplication::applicationDirPath();
    // The browser engine is loaded here, with the first web page or the
    // warm-up, not with the program.
    QString error;
    // With a warm-up under way this waits for its worker thread. Both branches end in
    // KWOCefLoader::load, which makes the plug-in object once, so they give the same manager.
    m_cefManager = m_webWarmUp ? m_webWarmUp->manager(&error) : KWOCefLoader::load(program, &error);
    if (!m_cefManager) {
        if (!m_webPagesOffReported)
            qWarning().noquote() << "MainWindow: the browser plug-in did not load:" << error;
        m_webPagesOffReported = true;
        return false;
    }
    // All settings from here on are made before the manager leaves this method, and thus before
    // the first view can start the engine with them.
    m_cefManager->setUserAgent(QStringLiteral(" kwo-win/1.0"));
    m_cefManager->setResourcePath(QDir::toNativeSeparators(program + QStringLiteral("/resources")));
    m_cefManager->setBrowserSubProcessPath(QDir::toNativeSeparators(program + QStringLiteral("/QCefWing")));
    // The browser cache belongs to the user, not to the shared temporary folder.
    m_cefManager->setCachePath(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                               + QStringLiteral("/kwoCef"));
    // The browser log holds the current run only.
    const QString logDir = QDir::currentPath() + QStringLiteral("/log/cefLog");
    // Deletes the whole folder, including anything else put there. It goes by the current
    // directory, which start-up sets to the program folder; changing that directory would move
    // this deletion too.
    QDir(logDir).removeRecursively();
    QDir().mkpath(logDir);
    m_cefManager->setLogPath(logDir + QStringLiteral("/debug.log"));
    return true;
}

void MainWindow::warmUpWebPages()
{
    // One warm-up is enough, and none is needed once a page has fetched the manager.
    if (m_webWarmUp || m_cefManager || qEnvironmentVariable(kWebPagesSetting) == QLatin1String("off"))
        return;
    // As a child it is destroyed with this window, and its destructor waits for a worker still
    // opening the library.
    m_webWarmUp = new KWOCefWarmUp(QCoreApplication::applicationDirPath(), this);
    // The engine starts once the library is in place, unless a room has
    // already started it with its pages.
    connect(m_webWarmUp, &KWOCefWarmUp::libraryOpened, this, [this] {
        // libraryOpened also comes when the library did not open; cefManager then returns null and
        // no engine is started.
        if (IKWOCefManager *manager = cefManager())
            m_webWarmUp->startEngine(manager);
    });
    // Started after the connection is made, so that the end of the worker cannot be missed.
    m_webWarmUp->start();
}

// Takes the hub's messages, which are posted to this window as MyEvent. The event type tells the
// kind of message; for type 10600, text2 names the action and text1 carries its content.
void MainWindow::customEvent(QEvent *event)
{
    qDebug() << "customEvent" << event->type();
    // Custom events of another class end here, whatever their type number.
    auto *ipc = dynamic_cast<MyEvent *>(event);
    if (!ipc)
        return;
    const QCoreApplication *app = QCoreApplication::instance();
    if (event->type() == QEvent::Type(10002)) {
        // The answer below holds the student's phone and name and always goes to the monitor, so a
        // request from another module is ignored.
        if (ipc->fromModule != kMonitorModule)
            return;
        // The values are read at the time of the request, so they follow a change of student. The
        // channel joins two of them: business "Abc" with version "1.2.3" gives "Abc_Stu:1.2.3".
        const QJsonObject user{{"phone", app->property(kwo::appkey::StudentPhone).toString()},
                               {"userId", app->property(kwo::appkey::QvzStudentId).toString()},
                               {"name", app->property(kwo::appkey::StudentName).toString()},
                               {"institution", app->property(kwo::appkey::InstitutionName).toString()},
                               {"channel", app->property(kwo::appkey::BusinessName).toString() + QStringLiteral("_Stu:")
                                               + app->property(kwo::appkey::AppVersion).toString()}};
        sendOnlineStatus(user);
    } else if (event->type() == QEvent::Type(10600)) {
        if (ipc->text2 == QLatin1String("passthrough")) {
            // Text that is not a JSON object gives an empty object and is dropped by the test that
            // follows.
            const QJsonObject object = QJsonDocument::fromJson(ipc->text1.toUtf8()).object();
            // Only the course-list notice is let through, and it is passed on as the original
            // text, not as the parsed object.
            if (!object.isEmpty()
                && object.value(QStringLiteral("action")).toString()
                       == QLatin1String(KWOWebsocketManager::kCourseListNotice)
                && m_websocketManager)
                m_websocketManager->slotOnReceiveMsg(ipc->text1);
        } else if (ipc->text2 == QLatin1String("relogin")) {
            // The connection is started again under the name of the student chosen at this moment.
            if (m_websocketManager)
                m_websocketManager->start(
                    QJsonObject{{"userName", app->property(kwo::appkey::StudentName).toString()}});
        }
    }
}

void MainWindow::sendOnlineStatus(const QJsonObject &report)
{
    const QString text = QString::fromUtf8(QJsonDocument(report).toJson(QJsonDocument::Compact));
    // Taken from the hub, where start-up sets it, so that the sender's number is kept in one
    // place.
    const int own = KWOProgramObjects::ipcServer()->ownModule();
    KWOProgramObjects::ipcServer()->sendToModule(kMonitorModule, own, kMonitorModule, 29, text,
                                                 QStringLiteral("online"));
}

void MainWindow::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    // Paints for the full window size, not just the exposed part, so the frame follows every
    // resize.
    ShadowFrame::paint(painter, size());
}

// Called from aboutToQuit before the SDK is shut down, because leaving a classroom or stopping a
// replay still needs it. Without an open room it does nothing.
void MainWindow::release()
{
    qDebug() << "MainWindow::release";
    // Becomes null if leaving the classroom destroys this window; the test further down then keeps
    // m_replayController from being read out of a deleted object.
    QPointer<MainWindow> self(this);
    if (m_livingController) {
        // The recorded lesson's players outlive the classroom window.
        for (QWidget *player : {m_livingController->getCWPlayerWidget(), m_livingController->getCamPlayerWidget()}) {
            // Either player may be null. Both are detached before leaveLivingRoom, since a widget
            // still parented to the classroom window would be deleted with it.
            if (player)
                player->setParent(nullptr);
        }
        m_livingController->leaveLivingRoom(false);
    }
    // Both stops wait (bounded) for the SDK's logout.
    if (self && m_replayController)
        m_replayController->stopReplay();
}
