#pragma once

#include "updater/PatchInstaller.h"

#include <QObject>
#include <QProcess>
#include <QStringList>

namespace updater {

class StuMainWindow;
class TecMainWindow;
class UpdaterHost;

// Runs the update flow: version check, decision, process check, download
// with a progress window, installer or patch, then the client (or the newer
// updater). Ends the program through its host.
class Controller : public QObject
{
    Q_OBJECT
public:
    enum class Decision { UpToDate, FullPackage, Patch, BadData };

    // host stays owned by the caller and outlives the controller.
    explicit Controller(UpdaterHost &host, QObject *parent = nullptr);
    ~Controller() override;

    void start();
    // False when the updater could not take its locks: it then installs
    // nothing and changes nothing in the program folder (default true).
    void setMayChangeFolder(bool may) { m_mayChangeFolder = may; }
    // The box text when an update cannot be installed for want of the lock.
    static QString noLockText();
    static Decision decide(const QString &installed, int installedMajor, const QString &newVersion,
                           const QString &patchVersion);

    StuMainWindow *stuWindow() const { return m_stu; }
    TecMainWindow *tecWindow() const { return m_tec; }
    static int currentUpdateType;

public slots:
    void onAPICheckVersionFinished(bool is_success, int er_code);
    void onAPICheckVersionError();
    void onAPICheckVersionTimeout();
    void onDownloadFilePercent(int percent);
    void onDownloadFileFinished(bool is_succeed);

private:
    void checkProcesses(int type);
    bool programRunning();
    void startPatchUpdate();
    void startDownload();
    void showProgressWindow();
    void runSetup(const QString &folder, const QString &name);
    void onSetupFinished(int exitCode, QProcess::ExitStatus status);
    void installPatch();
    void startClient();
    void startNewUpdater(bool endAfterStart);
    void networkFailure();
    void end(int code);
    void endAfter(int ms);

    UpdaterHost &m_host;
    StuMainWindow *m_stu = nullptr;
    TecMainWindow *m_tec = nullptr;
    QProcess m_setup;
    PatchInstaller m_installer;
    QStringList m_patchFiles;
    bool m_ended = false;
    bool m_reported = false;
    bool m_mayChangeFolder = true;
};

} // namespace updater
