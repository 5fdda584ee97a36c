#include "mainwindow/KWOStudentEntry.h"

#include "shell/KWOQtTranslation.h"
#include "shell/AppSettings.h"
#include "automation/AutomationHook.h"
#include "shell/CIPCServer.h"
#include "shell/DotbookHolder.h"
#include "shell/KWOApplicationConfig.h"
#include "shell/KWOLearningFiles.h"
#include "shell/KWOLoginDefaultUser.h"
#include "shell/KWOLogHandler.h"
#include "shell/KWOProgramObjects.h"
#include "shell/KWOSingleApplication.h"
#include "shell/EyeProtection.h"
#include "shell/KWOCompanionWatchdog.h"
#include "shell/KWOCrashDot.h"
#include "shell/KWOFirstPaint.h"
#include "shell/KWOLateShareContext.h"
#include "services/KWOServiceSettings.h"
#include "shell/KWOShutdownState.h"
#include "mainwindow/MainWindow.h"
#include "shell/KWOQuitSignal.h"
#include "shell/KWORasterWindowScope.h"
#include "common/AppPropertyKeys.h"

#include <platform/KWOCrashHandler.h>

#include <calyx/CSDKManager.h>
#include "shell/PlayerWrapper.h"
#include <login/Login.h>

#include <QDebug>
#include <QDir>
#include <QIcon>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

namespace {
const char *const kProductCode = "tBnqRu";

void setUpEventTracking()
{
    DotbookHolder *holder = KWOProgramObjects::dotbookHolder();
    holder->create();
    ETPublicParam param;
    param.u2 = QString();
    param.rpad = 1;
    param.channelType = 1;
    param.os = QStringLiteral("windows");
    param.app_ver = qApp->property(kwo::appkey::AppVersion).toString();
    param.pd = QString::fromLatin1(kProductCode);
    holder->SetPublicParam(param);
    holder->SetRole(ET_Role_Client);
    holder->SetClassID(QStringLiteral("0"));
    holder->ETSwitch_Y(true);
}

} // namespace

void KWOStudentEntry::setProgramDir(const QString &dir)
{
    m_programDir = dir;
}

void KWOStudentEntry::setUserConfigDir(const QString &dir)
{
    m_userConfigDir = dir;
}

void KWOStudentEntry::setRenderConfigDir(const QString &dir)
{
    m_renderConfigDir = dir;
}

void KWOStudentEntry::setLoginShownHook(std::function<void(Login *)> hook)
{
    m_loginShownHook = std::move(hook);
}

void KWOStudentEntry::setMainWindowHook(std::function<void(MainWindow *)> hook)
{
    m_mainWindowHook = std::move(hook);
}

void KWOStudentEntry::setCompanion(const QString &program, int port)
{
    m_companionProgram = program;
    m_companionPort = port;
}

int KWOStudentEntry::run(int &argc, char **argv)
{
    KWOApplicationConfig config;
    config.setRenderConfigDir(m_renderConfigDir);
    config.initBeforeApplication(argc, argv);
    // Made once the login window is on the screen.
    KWOLateShareContext shareContext;

    KWOSingleApplication app(QString::fromLatin1(kInstanceKey), argc, argv);
    if (app.isRunning())
        return 0;

    const QString programDir = m_programDir.isEmpty() ? QCoreApplication::applicationDirPath() : m_programDir;
    KWOLogHandler::install(programDir + QStringLiteral("/log/appLog"));
    QDir::setCurrent(programDir);
    QApplication::setApplicationName(QStringLiteral("棠溪课堂"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/KWOStudent.ico")));
    QApplication::setQuitOnLastWindowClosed(true);
    KWOQtTranslation::install();

    config.setProgramDir(programDir);
    config.setUserConfigDir(m_userConfigDir);
    config.init();
    const QString userConfigDir = config.userConfigDir();

    const QString dumpDir = programDir + QStringLiteral("/dump");
    KWOCrashHandler::install(dumpDir, QApplication::applicationName());
    KWOCrashDot crashDot;

    EyeProtection eyeProtection;
    qApp->setProperty(kwo::appkey::EyeProtection, QVariant::fromValue<QObject *>(&eyeProtection));

    // The companion watchdog and its channel live until the process ends.
    auto *watchdog = new KWOCompanionWatchdog(
        m_companionProgram.isEmpty() ? KWOServiceSettings::companionProgram() : m_companionProgram,
        m_companionPort > 0 ? m_companionPort : KWOServiceSettings::companionPort());
    watchdog->start(&eyeProtection);

    setUpEventTracking();
    // A crash of the previous run is reported now that tracking is up.
    KWOCrashDot::sendPending(dumpDir);
    CSDKManager::GetSDKManagerInst()->Init(QDir::toNativeSeparators(QDir::currentPath() + QStringLiteral("/log/")),
                                           ESDK_CLIENT_TYPE_STUDENT);

    Login *login = new Login(nullptr);
    login->SetAppType(Login::Student);
    login->SetETPublicParam(qApp->property(kwo::appkey::AppVersion).toString());
    KWOLoginDefaultUser::apply(login, QDir::searchPaths(QStringLiteral("loginDir")).value(0), config.loginImageName());
    // Only when KWO_AUTOMATION names a socket; closed when the loop ends. It
    // watches from before the login window is shown, so that it sees that
    // window's first expose; it serves its clients from the event loop.
    QPointer<AutomationHook> automation = AutomationHook::startFromEnvironment(&app);
    {
        // Shown as a plain raster window: the OpenGL driver is loaded by
        // the shared context below, once the login window is on the screen.
        KWORasterWindowScope rasterWindows;
        login->Show();
    }
    // The login window reaches the screen now; the main window and the rest
    // of the start-up are made while the user reads it.
    KWOFirstPaint::waitShown();
    // Before the main window, whose tiles and pages share OpenGL with it.
    shareContext.create();

    KWOLearningFiles::openFolder(*KWOProgramObjects::appSettings(), userConfigDir + QStringLiteral("/Config.ini"),
                                 QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    qDebug() << "replay player created:" << KWOProgramObjects::playerWrapper()->isCreated();

    MainWindow mainWindow;
    mainWindow.setWarmUpWebPagesOnHome(true);
    QObject::connect(login, SIGNAL(signal_login_result(QJsonObject)), &mainWindow, SLOT(slotLoginSuccess(QJsonObject)));

    CIPCServer *hub = KWOProgramObjects::ipcServer();
    hub->startServer(QString::fromLatin1(kHubName));
    hub->setTarget(&mainWindow);
    hub->setOwnModule(kOwnModule);

    // SIGTERM and SIGINT end the program as its own close does (without
    // asking), so that sockets, settings and logs are closed as on any exit.
    KWOQuitSignal quitSignal;
    QObject::connect(&quitSignal, &KWOQuitSignal::quitRequested, &mainWindow, [&mainWindow](int number) {
        qDebug() << "signal" << number << "received: the program ends";
        mainWindow.slotOnClosed(true);
    });
    quitSignal.install();

    QObject::connect(&app, &QCoreApplication::aboutToQuit, [watchdog, &mainWindow]() {
        qDebug() << "QApplication::aboutToQuit::start";
        watchdog->stopHandling();
        mainWindow.release();
        watchdog->sendExit(KWOShutdownState::kickOffExit());
        qDebug() << "CSDKManager::GetSDKManagerInst()->UnInit() start";
        CSDKManager::GetSDKManagerInst()->UnInit();
        qDebug() << "CSDKManager::GetSDKManagerInst()->UnInit() end";
    });

    if (m_mainWindowHook)
        m_mainWindowHook(&mainWindow);
    if (m_loginShownHook)
        QTimer::singleShot(0, &app, [this, login]() { m_loginShownHook(login); });

    const int result = app.exec();
    delete automation.data();
    hub->setTarget(nullptr);
    // The hub outlives this function; its name is free once the program ends.
    hub->stopServer();
    KWOLogHandler::uninstall();
    return result;
}
