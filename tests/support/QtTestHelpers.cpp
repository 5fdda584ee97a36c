/*
 * Helpers for Qt tests, in two groups that share no state. One runs programs: runOnDisplay()
 * collects a child's result in a ProgramRun, whose failureReport() condenses the output, and
 * ownFoldersEnvironment() prepares an environment for a child. The other looks at widgets: which
 * labels render markup, what a tool tip shows, and where a click lands, with clickReaches()
 * judging what clickTarget() finds.
 */
#include "QtTestHelpers.h"

#include <QLabel>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTextDocument>

namespace testsupport {

QJsonObject jsonObject(const std::string &text)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

QJsonArray jsonArray(const std::string &text)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).array();
}

ProgramRun runOnDisplay(const std::string &display, const QString &program, const QStringList &args,
                        const QString &home, int timeoutMs)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromStdString(display));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    if (!home.isEmpty())
        env.insert(QStringLiteral("HOME"), home);
    process.setProcessEnvironment(env);
    process.start(program, args);
    ProgramRun run;
    run.finished = process.waitForFinished(loadScaledMs(timeoutMs));
    // Also taken when the program could not be started. After the kill, a second short wait reaps
    // the child and gathers its last output.
    if (!run.finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    // A crashed program counts as finished, yet its exit code is -1.
    run.exitCode = run.finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
    return run;
}

std::string ProgramRun::failureReport() const
{
    // A program's log lines can bury its failures far above the end.
    const QStringList lines = output.split(QLatin1Char('\n'));
    QStringList report;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).contains(QLatin1String(": Failure")))
            report += lines.mid(i, 6);
        else if (lines.at(i).startsWith(QLatin1String("[  FAILED  ]")))
            report += lines.at(i);
    }
    report += QStringLiteral("---- the output's end:");
    report += output.right(1500);
    // Cut from the front, so the output's end stays and the earliest failures go first.
    return report.join(QLatin1Char('\n')).right(8000).toStdString();
}

} // namespace testsupport

QStringList testsupport::labelsShowingMarkup(const QWidget *root)
{
    // findChildren() leaves out root itself, hence the separate check below.
    QList<QLabel *> labels = root->findChildren<QLabel *>();
    if (auto *self = qobject_cast<QLabel *>(const_cast<QWidget *>(root)))
        labels.prepend(self);
    QStringList texts;
    for (QLabel *label : labels) {
        const Qt::TextFormat format = label->textFormat();
        if (format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(label->text())))
            texts << label->text();
    }
    return texts;
}

QString testsupport::shownToolTip(const QString &tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

QProcessEnvironment testsupport::ownFoldersEnvironment(const QString &root)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TMPDIR", root + "/tmp");
    env.insert("HOME", root + "/home");
    env.insert("XDG_CONFIG_HOME", root + "/home/.config");
    env.insert("XDG_CACHE_HOME", root + "/home/.cache");
    env.insert("XDG_DESKTOP_DIR", root + "/home/Desktop");
    env.remove("DISPLAY");
    env.remove("XDG_RUNTIME_DIR");
    return env;
}

QWidget *testsupport::clickTarget(const QWidget *w)
{
    const QWidget *window = w->window();
    const QPoint centre = w->mapTo(window, w->rect().center());
    // childAt() also gives null where the window has no visible child at that point, so a bare
    // window is not its own target.
    return window->rect().contains(centre) ? window->childAt(centre) : nullptr;
}

bool testsupport::clickReaches(const QWidget *w)
{
    const QWidget *hit = clickTarget(w);
    return hit && (hit == w || w->isAncestorOf(hit));
}

void testsupport::clickThroughWindow(const QWidget *w)
{
    const QWidget *window = w->window();
    // The window must have been shown: before that windowHandle() can be null.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, w->mapTo(window, w->rect().center()));
}
