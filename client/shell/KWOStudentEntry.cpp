/*
 * Runs the client from before the Qt application object exists until its event loop ends. The
 * order matters: config first prepares what must precede the application object, the instance test
 * comes before logging and the login window, and the program folder becomes the current one before
 * the SDK's log folder is derived from it. A second start returns 0 right after the instance test.
 */
#include "KWOStudentEntry.h"

#include "AppSettings.h"
#include "CIPCServer.h"
#include "DotbookHolder.h"
#include "KWOApplicationConfig.h"
#include "KWOLearningFiles.h"
#include "KWOLoginDefaultUser.h"
#include "KWOLogHandler.h"
#include "KWOProgramObjects.h"
#include "KWOSingleApplication.h"

#include <CSDKManager.h>
#include <PlayerWrapper.h>
#include <login/Login.h>

#include <QDebug>
#include <QDir>
#include <QIcon>
#include <QStandardPaths>
#include <QTimer>

namespace {
const char *const kProductCode = "tBnqRu";

// Reads the appVersion property from the application object, so it can only run once that exists.
void setUpEventTracking()
{
    DotbookHolder *holder = KWOProgramObjects::dotbookHolder();
    holder->create();
    ETPublicParam param;
    param.u2 = QString();
    param.rpad = 1;
    param.channelType = 1;
    param.os = QStringLiteral("windows");
    param.app_ver = qApp->property("appVersion").toString();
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

int KWOStudentEntry::run(int &argc, char **argv)
{
    KWOApplicationConfig config;
    config.setRenderConfigDir(m_renderConfigDir);
    // Qt requires its OpenGL attributes to be set before the application object is constructed.
    config.initBeforeApplication(argc, argv);

    KWOSingleApplication app(QString::fromLatin1(kInstanceKey), argc, argv);
    if (app.isRunning())
        return 0;

    // applicationDirPath() needs the application object, so the default is worked out only here.
    const QString programDir = m_programDir.isEmpty() ? QCoreApplication::applicationDirPath() : m_programDir;
    KWOLogHandler::install(programDir + QStringLiteral("/log/appLog"));
    QDir::setCurrent(programDir);
    QApplication::setApplicationName(QStringLiteral("棠溪课堂"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/KWOStudent.ico")));
    QApplication::setQuitOnLastWindowClosed(true);

    config.setProgramDir(programDir);
    config.setUserConfigDir(m_userConfigDir);
    config.init();
    // Read back from config because m_userConfigDir may be empty, meaning the default folder.
    const QString userConfigDir = config.userConfigDir();

    setUpEventTracking();
    CSDKManager::GetSDKManagerInst()->Init(QDir::toNativeSeparators(QDir::currentPath() + QStringLiteral("/log/")),
                                           ESDK_CLIENT_TYPE_STUDENT);

    KWOLearningFiles::openFolder(*KWOProgramObjects::appSettings(), userConfigDir + QStringLiteral("/Config.ini"),
                                 QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));

    Login *login = new Login(nullptr);
    login->SetAppType(Login::Student);
    login->SetETPublicParam(qApp->property("appVersion").toString());
    // value(0) gives an empty string when no path is registered under loginDir.
    KWOLoginDefaultUser::apply(login, QDir::searchPaths(QStringLiteral("loginDir")).value(0), config.loginImageName());
    login->Show();
    qDebug() << "replay player created:" << KWOProgramObjects::playerWrapper()->isCreated();

    CIPCServer *hub = KWOProgramObjects::ipcServer();
    hub->startServer(QString::fromLatin1(kHubName));
    // The main window becomes the hub's target once it is part of the program.
    hub->setTarget(nullptr);
    hub->setOwnModule(kOwnModule);

    // aboutToQuit is emitted before exec() returns, so the SDK is shut down and these lines are
    // logged while the log handler is still installed.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, []() {
        qDebug() << "QApplication::aboutToQuit::start";
        qDebug() << "CSDKManager::GetSDKManagerInst()->UnInit() start";
        CSDKManager::GetSDKManagerInst()->UnInit();
        qDebug() << "CSDKManager::GetSDKManagerInst()->UnInit() end";
    });

    // A zero timer fires only once exec() runs, after startServer has been called; the captured
    // this stays valid because run() has not returned by then.
    if (m_loginShownHook)
        QTimer::singleShot(0, &app, [this, login]() { m_loginShownHook(login); });

    const int result = app.exec();
    KWOLogHandler::uninstall();
    return result;
}
