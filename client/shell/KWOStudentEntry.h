#pragma once

#include <QString>

#include <functional>

class Login;

// The client's start-up order, from the OpenGL probe to the login window
// and the local IPC hub, then the event loop. main() runs it with the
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

    int run(int &argc, char **argv);

private:
    QString m_programDir;
    QString m_userConfigDir;
    QString m_renderConfigDir;
    std::function<void(Login *)> m_loginShownHook;
};
