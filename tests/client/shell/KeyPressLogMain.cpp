// Builds the client's application object under the key given as the first
// argument, dispatches key presses and other events through it, and prints
// how many debug lines the application object wrote for them.
#include <KWOSingleApplication.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <cstdio>

namespace {
int g_notifyLines = 0;

void countLines(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtDebugMsg && text.startsWith(QLatin1String("KWOSingleApplication::notify")))
        ++g_notifyLines;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    const QString key = QString::fromLocal8Bit(argv[1]);
    KWOSingleApplication app(key, argc, argv);
    if (app.isRunning())
        return 3;
    qInstallMessageHandler(countLines);
    QWidget widget;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QApplication::sendEvent(&widget, &release);
    QApplication::sendEvent(&widget, &click);
    QApplication::sendEvent(&widget, &press);
    qInstallMessageHandler(nullptr);
    std::printf("notify lines: %d\n", g_notifyLines);
    return 0;
}
