#include "updater/Controller.h"
#include "updater/FolderTools.h"
#include "updater/InstallJournal.h"
#include "updater/Log.h"
#include "updater/SingleApplication.h"
#include "updater/UpdaterConfig.h"
#include "updater/UpdaterHost.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QNetworkProxyFactory>

#include <climits>
#include <unistd.h>

using namespace updater;

namespace {

// The program's own folder, known before any application object exists.
QString programFolder()
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? QFileInfo(QFile::decodeName(QByteArray(buffer, int(n)))).path() : QString();
}

QString instanceKey()
{
    const UpdaterConfig &c = UpdaterConfig::instance();
    return QStringLiteral("Updater_%1.%2.%3").arg(c.versionMajor).arg(c.versionMinor).arg(c.versionPatch);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    // Messages before the log is opened (the roll-back's steps) are kept
    // for it and echoed at once: this updater's own choice, where they could
    // simply be dropped, so that a roll-back is never undone without a trace.
    qInstallMessageHandler(messageHandler);
    // The instance key comes from the program's own configuration, whatever
    // folder it was started from.
    const QString folder = programFolder();
    if (!folder.isEmpty())
        QDir::setCurrent(folder);
    if (readConfig() != 0) {
        UpdaterConfig &c = UpdaterConfig::instance();
        c.versionMajor = c.versionMinor = c.versionPatch = 0;
    }
    const QString key = instanceKey();
    SingleApplication app(argc, argv, key);
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    QDir::setCurrent(QCoreApplication::applicationDirPath());

    // An installation cut short by a kill is undone before the configuration
    // is read again: the version in use is the one the folder holds then.
    // Never one that another updater of this folder is making (started with
    // another key: the version of Updater.ini may have changed under it),
    // nor without both locks: then nothing tells whether one is under way.
    // "-not_check_single" skips the key's check only; the program folder's
    // lock is never passed.
    const bool another = app.folderTaken()
                         || (!QCoreApplication::arguments().contains(QStringLiteral("-not_check_single"))
                             && app.keyTaken());
    const bool rolledBack = !another && app.locked() && InstallJournal::rollBack();

    UpdaterHost host;
    const int code = readConfig();
    if (code != 0) {
        host.showBox(UpdaterHost::Box::Config, configErrorText(code));
        return 0;
    }
    Log::instance()->init(instanceKey());
    qDebug().noquote() << "Cur Path:" << QCoreApplication::applicationDirPath();

    if (another) {
        qDebug().noquote() << QStringLiteral("process \"%1\" already runing!").arg(key);
        return 0;
    }
    if (rolledBack)
        qDebug().noquote() << "an interrupted patch installation was rolled back.";
    if (!app.locked()) {
        qDebug().noquote() << "the updater runs without its lock (" << app.lockFailure()
                           << "): it neither installs nor rolls back anything.";
        // A folder left half installed is neither undone nor used.
        if (InstallJournal::pending()) {
            qDebug().noquote() << "an interrupted patch installation waits for a run that holds the lock.";
            host.showBox(UpdaterHost::Box::Install, Controller::noLockText());
            return 0;
        }
    }

    const int appId = UpdaterConfig::instance().appId;
    if (appId == 30 || appId == 51) {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral("kwostudentGlobalFont.TTF"));
        if (id < 0)
            qDebug().noquote() << "init sys font failed." << id;
        else
            QApplication::setFont(QFont(QFontDatabase::applicationFontFamilies(id).value(0)));
    } else {
        QFont font;
        font.setFamily(QStringLiteral("Microsoft YaHei"));
        QApplication::setFont(font);
    }

    removeOldFiles(QStringLiteral("./log"));
    if (!makePath(QStringLiteral(".\\temp\\"))) {
        qDebug().noquote() << "mkpath exe_file_path failed";
        host.showBox(UpdaterHost::Box::Config, QStringLiteral("创建临时存储文件夹失败，请检查后重试！"));
        return 0;
    }
    Controller controller(host);
    controller.setMayChangeFolder(app.locked());
    controller.start();
    return app.exec();
}
