#pragma once

#include <QString>

#include <functional>

class Login;
class MainWindow;

// The client's start-up order, from the OpenGL probe to the login window,
// the main window and the local IPC hub, then the event loop, and the
// shutdown step that runs when the loop is about to end. main() runs it with the
// defaults; test programs point its folders at their own temporary ones and
// add a hook that runs once the login window is on screen.
class KWOStudentEntry
{
public:
    static constexpr const char *kInstanceKey = "KWOStudentApplaction";
    static constexpr const char *kHubName = "KWOStudent";
    static constexpr int kOwnModule = 19;

    // Default: the folder of the executable.
    void setProgramDir(const QString &dir);
    // Default: Qt's per-user application configuration folder.
    void setUserConfigDir(const QString &dir);
    // Default: the per-user folder of the render choice file.
    void setRenderConfigDir(const QString &dir);
    // Runs from the event loop once the login window has been shown.
    void setLoginShownHook(std::function<void(Login *)> hook);
    // Runs right after the main window is built (tests steer it from here).
    void setMainWindowHook(std::function<void(MainWindow *)> hook);
    // Default: the companion program and port of version.ini.
    void setCompanion(const QString &program, int port);

    int run(int &argc, char **argv);

private:
    QString m_programDir;
    QString m_userConfigDir;
    QString m_renderConfigDir;
    std::function<void(Login *)> m_loginShownHook;
    std::function<void(MainWindow *)> m_mainWindowHook;
    QString m_companionProgram;
    int m_companionPort = 0;
};
