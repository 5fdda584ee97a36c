/*
 * Carries out the update flow's requests with Qt: modal message boxes, detached processes and the
 * application's event loop. The methods share no state, so they can be called in any order once
 * the application object exists. showBox blocks until the user answers, and its caller decides
 * what to do with the answer.
 */
#include "updater/UpdaterHost.h"

#include "platform/KWOProcessList.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>

namespace updater {

UpdaterHost::~UpdaterHost() = default;

UpdaterHost::Answer UpdaterHost::showBox(Box box, const QString &text, const QString &detail)
{
    qDebug().noquote() << "box:" << text << detail;
    const QString title = QStringLiteral("错误");
    QMessageBox message;
    message.setWindowTitle(title);
    message.setText(text);
    message.setTextFormat(Qt::PlainText);
    message.setInformativeText(detail); // our own text, never the server's
    switch (box) {
    case Box::Network:
    case Box::Data: {
        message.setIcon(QMessageBox::Critical);
        message.setStandardButtons(QMessageBox::Yes);
        // button() finds a button only after setStandardButtons has added it, so the new label
        // must come second.
        message.button(QMessageBox::Yes)->setText(QStringLiteral("关 闭"));
        return message.exec() == QMessageBox::Yes ? Answer::Close : Answer::Dismissed;
    }
    case Box::Running:
    case Box::Config:
        message.setIcon(QMessageBox::Critical);
        message.setStandardButtons(QMessageBox::Close);
        // A lone button is also Qt's escape button, so closing the box by other means counts as
        // Close.
        return message.exec() == QMessageBox::Close ? Answer::Close : Answer::Dismissed;
    case Box::Download: {
        message.setStandardButtons(QMessageBox::Close | QMessageBox::Retry);
        message.button(QMessageBox::Close)->setText(QStringLiteral("关 闭"));
        message.button(QMessageBox::Retry)->setText(QStringLiteral("重 试"));
        const int answer = message.exec();
        return answer == QMessageBox::Retry   ? Answer::Retry
               : answer == QMessageBox::Close ? Answer::Close
                                              : Answer::Dismissed;
    }
    case Box::Install:
    case Box::Unpack:
        message.setIcon(box == Box::Install ? QMessageBox::Critical : QMessageBox::NoIcon);
        message.setStandardButtons(QMessageBox::Close);
        message.button(QMessageBox::Close)->setText(QStringLiteral("关 闭"));
        return message.exec() == QMessageBox::Close ? Answer::Close : Answer::Dismissed;
    }
    return Answer::Dismissed;
}

bool UpdaterHost::startDetached(const QString &program, const QStringList &arguments, const QString &workingDirectory)
{
    return QProcess::startDetached(program, arguments, workingDirectory);
}

void UpdaterHost::exitProgram(int code)
{
    // Returns to the caller: it only asks the event loop to stop, so code after the call still
    // runs.
    QCoreApplication::exit(code);
}

bool UpdaterHost::mayReplace(const QString &)
{
    // The base answer is yes for every path; an override can refuse.
    return true;
}

bool UpdaterHost::isProgramRunning(const QString &name)
{
    return KWOProcessList::isRunning(name, Qt::CaseInsensitive);
}

} // namespace updater
