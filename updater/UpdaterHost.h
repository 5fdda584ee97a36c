#pragma once

#include <QString>
#include <QStringList>

namespace updater {

// What the update flow asks of the world around it: message boxes, starting
// programs, ending the program, and whether a file may be replaced now.
// The program uses this class as it is; tests replace parts of it.
class UpdaterHost
{
public:
    enum class Box {
        Network,  // critical, one button "关 闭"
        Data,     // critical, one button "关 闭"
        Running,  // critical, standard Close
        Download, // no icon, "关 闭" and "重 试"
        Install,  // critical, "关 闭"
        Unpack,   // no icon, "关 闭"
        Config,   // critical, standard Close
    };
    enum class Answer { Close, Retry, Dismissed };

    virtual ~UpdaterHost();

    // Shows a modal box with the title "错误" and returns the button pressed;
    // detail, when given, is a second, smaller text under the first.
    virtual Answer showBox(Box box, const QString &text, const QString &detail = QString());
    // Starts a program detached, with an argument list (never a shell).
    virtual bool startDetached(const QString &program, const QStringList &arguments, const QString &workingDirectory);
    // Ends the program with the code (the event loop returns it).
    virtual void exitProgram(int code);
    // False while the file is in use and cannot be replaced yet.
    virtual bool mayReplace(const QString &path);
    // True when a program of the user with this name runs (case-insensitive).
    virtual bool isProgramRunning(const QString &name);
};

} // namespace updater
