// Builds the client's application object under the key given as the first
// argument, dispatches key presses and other events through it to a plain
// field, a password field, a field marked sensitive and a field whose keys
// are only counted (as the login's), and prints the debug lines the
// application object wrote for them, one per line.
#include "shell/KWOSingleApplication.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStringList>

#include <cstdio>

namespace {
QStringList g_notifyLines;

void keepLines(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtDebugMsg && text.startsWith(QLatin1String("KWOSingleApplication::notify")))
        g_notifyLines << text;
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
    qInstallMessageHandler(keepLines);
    QLineEdit plain;
    plain.setObjectName(QStringLiteral("plainField"));
    QLineEdit password;
    password.setObjectName(QStringLiteral("passwordField"));
    password.setEchoMode(QLineEdit::Password);
    QLineEdit phone;
    phone.setObjectName(QStringLiteral("phoneField"));
    phone.setInputMethodHints(Qt::ImhSensitiveData);

    QLineEdit login;
    login.setObjectName(QStringLiteral("loginField"));
    login.setProperty("keyLogCountOnly", true);

    QKeyEvent press(QEvent::KeyPress, Qt::Key_Q, Qt::ShiftModifier, QStringLiteral("Q"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Q, Qt::ShiftModifier, QStringLiteral("Q"));
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&plain, &press);
    QApplication::sendEvent(&plain, &release);
    QApplication::sendEvent(&plain, &click);
    QApplication::sendEvent(&plain, &press);
    for (QLineEdit *secret : {&password, &phone}) {
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
        QApplication::sendEvent(secret, &typed);
    }
    for (int i = 0; i < 2; ++i) {
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_8, Qt::NoModifier, QStringLiteral("8"));
        QApplication::sendEvent(&login, &typed);
    }
    qInstallMessageHandler(nullptr);
    for (const QString &line : g_notifyLines)
        std::printf("%s\n", line.toUtf8().constData());
    return 0;
}
