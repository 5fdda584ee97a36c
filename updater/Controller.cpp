/*
 * Drives one update from the version check to the end of the program as a chain of slots: a step
 * starts work that reports by signal, and the slot taking the report picks the next step. The
 * version reply becomes a decision; a package or patch then has to pass the checks for running
 * programs and for the lock before it is downloaded and installed. The kind chosen, 1 for a
 * package and 2 for a patch, is kept in currentUpdateType, which tells the later steps which
 * branch they are on. Once m_ended is set, a download or setup that finishes late is ignored.
 */
#include "updater/Controller.h"

#include "updater/Download.h"
#include "updater/HttpAPI.h"
#include "updater/StuMainWindow.h"
#include "updater/TecMainWindow.h"
#include "updater/UpdaterConfig.h"
#include "updater/UpdaterHost.h"
#include "updater/VersionInfo.h"

#include "common/LogMask.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QTimer>

namespace updater {

// 0 until an update is chosen. It must be set before startDownload(), which picks the address,
// target file, size and digest by it.
int Controller::currentUpdateType = 0;

namespace {

// The application's id selects the window. An id in neither this list nor the next gets no
// progress window, though its update still runs.
bool teacherStyle(int appId)
{
    return appId == 29 || appId == 31;
}

bool studentStyle(int appId)
{
    return appId == 30 || appId == 51;
}

} // namespace

// The configuration is read here already, for the installer and the CA file, so it has to be
// loaded before a controller is built.
Controller::Controller(UpdaterHost &host, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_stu(new StuMainWindow)
    , m_tec(new TecMainWindow)
    , m_installer(host, UpdaterConfig::instance().shieldFiles)
{
    HttpAPI *api = HttpAPI::instance();
    connect(api, &HttpAPI::signal_api_check_version_finished, this, &Controller::onAPICheckVersionFinished);
    connect(api, &HttpAPI::signal_api_check_version_error, this, &Controller::onAPICheckVersionError);
    connect(api, &HttpAPI::signal_api_check_version_time_out, this, &Controller::onAPICheckVersionTimeout);
    Download *download = Download::instance();
    download->setCaFile(UpdaterConfig::instance().caFile);
    connect(download, &Download::signal_download_file_percent, this, &Controller::onDownloadFilePercent);
    connect(download, &Download::signal_download_file_finished, this, &Controller::onDownloadFileFinished);
    connect(m_stu, &StuMainWindow::closeRequested, this, [this] { end(0); });
    connect(&m_setup, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this, &Controller::onSetupFinished);
    // QProcess does not emit finished() when the program could not be started, so that case is
    // passed on by hand as a failed run. Other errors are left out: a crash, for instance, is
    // followed by finished() and would be handled twice.
    connect(&m_setup, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            onSetupFinished(-1, QProcess::CrashExit);
    });
}

// The two windows were created without a parent, so they are deleted here. A setup still running
// is killed and waited for, at most 3 seconds.
Controller::~Controller()
{
    delete m_stu;
    delete m_tec;
    if (m_setup.state() != QProcess::NotRunning) {
        m_setup.kill();
        m_setup.waitForFinished(3000);
    }
}

void Controller::start()
{
    qDebug().noquote() << "step check version.";
    HttpAPI::instance()->checkVersion();
}

Controller::Decision Controller::decide(const QString &installed, int installedMajor, const QString &newVersion,
                                        const QString &patchVersion)
{
    // Checked before anything else because the versions go on into the path of the new updater and
    // into the patch installation.
    if ((!newVersion.isEmpty() && !VersionInfo::isSafeVersion(newVersion))
        || (!patchVersion.isEmpty() && !VersionInfo::isSafeVersion(patchVersion)))
        return Decision::BadData;
    if (newVersion.isEmpty())
        return patchVersion.isEmpty() || patchVersion == installed ? Decision::UpToDate : Decision::Patch;
    if (patchVersion.isEmpty())
        return newVersion == installed ? Decision::UpToDate : Decision::FullPackage;
    const QStringList parts = newVersion.split(QLatin1Char('.'));
    // The three-part form is asked for only when both versions are offered, since only then is the
    // major number needed to choose between them.
    if (parts.size() != 3)
        return Decision::BadData;
    if (parts.at(0).toInt() != installedMajor)
        return Decision::FullPackage;
    // Within the same major version the patch alone decides: if it is already installed the result
    // is UpToDate, even though newVersion differs.
    return patchVersion == installed ? Decision::UpToDate : Decision::Patch;
}

// Error, timeout and failed reply all lead here. m_reported is set before the box opens and is not
// reset, so further reports of the failure bring up no second box.
void Controller::networkFailure()
{
    if (m_reported || m_ended)
        return;
    m_reported = true;
    if (m_host.showBox(UpdaterHost::Box::Network, QStringLiteral("由于网络问题暂时无法重启，请稍后再试~"))
        == UpdaterHost::Answer::Close)
        end(0);
}

void Controller::onAPICheckVersionFinished(bool is_success, int er_code)
{
    if (!is_success) {
        qDebug().noquote() << "check version failed." << er_code;
        networkFailure();
        return;
    }
    const UpdaterConfig &config = UpdaterConfig::instance();
    const VersionInfo &info = VersionInfo::instance();
    // A size marked as bad overrules the versions: the offer is refused without comparing them.
    switch (info.badSize ? Decision::BadData
                         : decide(config.version, config.versionMajor, info.version, info.patchVersion)) {
    case Decision::UpToDate:
        qDebug().noquote() << "don't need update.";
        startClient();
        return;
    case Decision::BadData:
        if (m_host.showBox(UpdaterHost::Box::Data, QStringLiteral("数据返回错误，请稍后再试~"))
            == UpdaterHost::Answer::Close)
            end(0);
        return;
    case Decision::FullPackage:
        checkProcesses(1);
        return;
    case Decision::Patch:
        checkProcesses(2);
        return;
    }
}

void Controller::onAPICheckVersionError()
{
    qDebug().noquote() << "version check error.";
    networkFailure();
}

void Controller::onAPICheckVersionTimeout()
{
    qDebug().noquote() << "version check timeout.";
    networkFailure();
}

QString Controller::noLockText()
{
    return QStringLiteral("更新程序无法加锁（运行文件夹已满或只读），无法安装更新，请检查后重试！");
}

// A listed program that runs is told, and the flow ends.
bool Controller::programRunning()
{
    // Returns true once the flow has been ended, so the caller must return at once. Empty names in
    // the list are skipped.
    for (const QString &name : UpdaterConfig::instance().mutexFiles) {
        if (name.isEmpty() || !m_host.isProgramRunning(name))
            continue;
        qDebug().noquote() << "running:" << name;
        m_host.showBox(UpdaterHost::Box::Running, name + QStringLiteral("正在运行！请关闭后重试！"));
        end(0);
        return true;
    }
    return false;
}

// The common gate for both kinds of update; type has the same meaning as currentUpdateType.
// Running programs are looked for first, then the lock, and only after both is the folder touched.
void Controller::checkProcesses(int type)
{
    if (programRunning())
        return;
    const UpdaterConfig &config = UpdaterConfig::instance();
    const VersionInfo &info = VersionInfo::instance();
    if (!m_mayChangeFolder) {
        // Without the lock another updater may be installing into this
        // folder: nothing is changed, and a forced update is not installed.
        if ((type == 1 && !info.isForceUpdate) || (type == 2 && !info.patchIsForceUpdate)) {
            qDebug().noquote() << "update not forced and no lock: the client starts.";
            startClient();
            return;
        }
        qDebug().noquote() << "update not installed: the updater holds no lock.";
        if (m_host.showBox(UpdaterHost::Box::Install, noLockText()) == UpdaterHost::Answer::Close)
            end(0);
        return;
    }
    // The folder is tidied and its files restored before the force flag is looked at, so this also
    // happens when the update is left for later.
    m_installer.cleanOldUpdaters();
    qDebug().noquote() << "check shield dir and update files.";
    m_installer.restoreShieldFiles();
    qDebug().noquote() << "start update";
    if (type == 1) {
        currentUpdateType = 1;
        if (!info.isForceUpdate) {
            // A package that is not forced is left for later: the client starts.
            startClient();
            return;
        }
        qDebug().noquote() << QStringLiteral("Need update package. form version:%1 to version:%2 .")
                                  .arg(config.version, info.version);
        showProgressWindow();
        if (teacherStyle(config.appId))
            m_tec->setDescribe(info.describe);
        startDownload();
    } else if (type == 2) {
        startPatchUpdate();
    }
}

// An optional patch leaves before currentUpdateType is set, unlike an optional package, which has
// already set it to 1.
void Controller::startPatchUpdate()
{
    const UpdaterConfig &config = UpdaterConfig::instance();
    const VersionInfo &info = VersionInfo::instance();
    if (!info.patchIsForceUpdate) {
        qDebug().noquote() << QStringLiteral("Patch is not force update, patch version:%1").arg(info.patchVersion);
        startClient();
        return;
    }
    qDebug().noquote() << QStringLiteral("Need patch. from version:%1 to version:%2 .")
                              .arg(config.version, info.patchVersion);
    currentUpdateType = 2;
    showProgressWindow();
    if (teacherStyle(config.appId))
        m_tec->setDescribe(info.patchDescribe);
    startDownload();
}

// Takes all it needs from VersionInfo and currentUpdateType, so the Retry answer can simply call
// it again; the download then starts over from the first byte. The patch path is relative to the
// current folder.
void Controller::startDownload()
{
    const VersionInfo &info = VersionInfo::instance();
    if (currentUpdateType == 1)
        Download::instance()->start(info.url, info.setupPath, info.size, info.sha256);
    else
        Download::instance()->start(info.patchUrl, QStringLiteral("./temp/patch.zip"), info.patchSize,
                                    info.patchSha256);
}

void Controller::showProgressWindow()
{
    const int appId = UpdaterConfig::instance().appId;
    if (teacherStyle(appId)) {
        m_tec->show();
        m_stu->hide();
    } else if (studentStyle(appId)) {
        m_stu->show();
        m_tec->hide();
    }
}

void Controller::onDownloadFilePercent(int percent)
{
    const int appId = UpdaterConfig::instance().appId;
    if (teacherStyle(appId))
        m_tec->progressBar()->setValue(percent);
    else if (studentStyle(appId))
        m_stu->setPercent(percent);
}

void Controller::onDownloadFileFinished(bool is_succeed)
{
    // The user may have closed the window while the transfer ran; its result must then start no
    // installation.
    if (m_ended)
        return;
    if (is_succeed) {
        // A listed program started while the download ran keeps the update
        // out as one that ran before it.
        if (programRunning())
            return;
        if (currentUpdateType == 1) {
            qDebug().noquote() << "download setup package finished.";
            // What is started is ExeName in the temp folder, while the download was saved to
            // setupPath, so setupPath has to name that same file.
            runSetup(QDir::currentPath() + QStringLiteral("/temp"), UpdaterConfig::instance().ExeName);
        } else if (currentUpdateType == 2) {
            qDebug().noquote() << "download patchs finished.";
            installPatch();
        }
        return;
    }
    qDebug().noquote() << (currentUpdateType == 1 ? "download setup package failed." : "download patchs failed.");
    const QString storage = StorageFault::text(Download::instance()->storageFault(), QStringLiteral("保存更新文件"));
    // A known storage fault gives its own text; an empty one means the general message is shown.
    // Retry downloads again with the same type.
    const UpdaterHost::Answer answer = m_host.showBox(
        UpdaterHost::Box::Download, storage.isEmpty() ? QStringLiteral("下载文件失败，请关闭后重试！") : storage,
        Download::instance()->failureDetail());
    if (answer == UpdaterHost::Answer::Retry)
        startDownload();
    else if (answer == UpdaterHost::Answer::Close)
        end(0);
}

void Controller::runSetup(const QString &folder, const QString &name)
{
    qDebug().noquote() << "exe wpath:" << folder << "exe wfile:" << name;
    const QString program = folder + QLatin1Char('/') + name;
    // A downloaded file has no execute permission and could not be started without this. The call
    // replaces the whole set, so group and others are left with no access.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_setup.setWorkingDirectory(folder);
    m_setup.setProgram(program);
    m_setup.setArguments({});
    // Returns without waiting; the outcome arrives in onSetupFinished().
    m_setup.start();
}

void Controller::onSetupFinished(int exitCode, QProcess::ExitStatus status)
{
    if (m_ended)
        return;
    // An exit code of 0 is not enough: the setup must also have left the new updater in the
    // sibling folder, for version 4.0.0 at ../4.0.0/Updater seen from the current folder. If it is
    // absent, the run counts as failed.
    const QString newUpdater = QStringLiteral("../%1/Updater").arg(VersionInfo::instance().version);
    if (status != QProcess::NormalExit || exitCode != 0 || !QFileInfo(newUpdater).isFile()) {
        qDebug().noquote() << "setup failed." << exitCode;
        m_host.showBox(UpdaterHost::Box::Install, QStringLiteral("更新补丁失败,请关闭后重试！"));
        end(0);
        return;
    }
    qDebug().noquote() << "setup finished";
    startNewUpdater(true);
}

// An empty list from unpack() means failure. The temp folder is cleaned on each way out, and on
// success the client starts from this same folder, whereas a package hands over to an updater in a
// new one.
void Controller::installPatch()
{
    const QString patchVersion = VersionInfo::instance().patchVersion;
    m_patchFiles = m_installer.unpack(patchVersion);
    if (m_patchFiles.isEmpty()) {
        m_installer.cleanTempFolder();
        const QString storage = StorageFault::text(m_installer.unpackFault(), QStringLiteral("解压更新文件"));
        if (m_host.showBox(UpdaterHost::Box::Unpack,
                           storage.isEmpty() ? QStringLiteral("更新文件解压失败,请关闭后重试！") : storage)
            == UpdaterHost::Answer::Close)
            end(0);
        return;
    }
    QString failText;
    if (!m_installer.install(patchVersion, m_patchFiles, failText)) {
        m_installer.cleanTempFolder();
        if (m_host.showBox(UpdaterHost::Box::Install, failText) == UpdaterHost::Answer::Close)
            end(0);
        return;
    }
    m_installer.cleanTempFolder();
    startClient();
}

// Also the way out when there is nothing to install or the update is optional. It returns while
// the program lives on for 500 ms, so callers must do nothing more after it.
void Controller::startClient()
{
    const QString path = QDir::currentPath() + QLatin1Char('/') + UpdaterConfig::instance().ExeName;
    qDebug().noquote() << "startThisVersion:" << path;
    m_host.startDetached(path, {}, QDir::currentPath());
    endAfter(500);
}

void Controller::startNewUpdater(bool endAfterStart)
{
    const QString path = QStringLiteral("../%1/Updater").arg(VersionInfo::instance().version);
    qDebug().noquote() << "start new update:" << path;
    // The path is made absolute because the new process gets another working folder, from which
    // the relative one would point elsewhere.
    m_host.startDetached(QFileInfo(path).absoluteFilePath(), {QStringLiteral("-not_check_single")},
                         QFileInfo(path).absolutePath());
    if (endAfterStart)
        endAfter(500);
}

void Controller::endAfter(int ms)
{
    // With this as the context object, the timer's call is dropped if the controller is destroyed
    // first.
    QTimer::singleShot(ms, this, [this] { end(0); });
}

// May be reached several times, for example by a closed window and then by the timer. The flag is
// set before the host is called, so exitProgram() runs once, with the first code.
void Controller::end(int code)
{
    if (m_ended)
        return;
    m_ended = true;
    m_host.exitProgram(code);
}

} // namespace updater
