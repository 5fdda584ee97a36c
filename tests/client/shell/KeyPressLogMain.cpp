// Builds the client's application object under the key given as the first
// argument, dispatches key presses and other events through it to a button,
// a password field, a field marked sensitive, a field marked count-only (as
// the login's) and each kind of text input (a line, a text and a plain-text
// editor, a spin box, an editable combo box), and prints the debug lines
// the application object wrote for them, one per line.
#include "shell/KWOSingleApplication.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStringList>

#include <cstdio>
#include <utility>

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
    QPushButton button;
    button.setObjectName(QStringLiteral("plainButton"));
    QLineEdit password;
    password.setObjectName(QStringLiteral("passwordField"));
    password.setEchoMode(QLineEdit::Password);
    QLineEdit phone;
    phone.setObjectName(QStringLiteral("phoneField"));
    phone.setInputMethodHints(Qt::ImhSensitiveData);

    // Arrows on the button are named, with their modifiers.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Left, Qt::ShiftModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Left, Qt::ShiftModifier);
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&button, &press);
    QApplication::sendEvent(&button, &release);
    QApplication::sendEvent(&button, &click);
    QApplication::sendEvent(&button, &press);
    for (QLineEdit *secret : {&password, &phone}) {
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
        QApplication::sendEvent(secret, &typed);
    }

    // Every text input, and a letter typed on the button: counted.
    QLineEdit login;
    login.setObjectName(QStringLiteral("loginField"));
    login.setProperty("keyLogCountOnly", true);
    QLineEdit line;
    line.setObjectName(QStringLiteral("lineField"));
    QTextEdit text;
    text.setObjectName(QStringLiteral("textField"));
    QPlainTextEdit plainText;
    plainText.setObjectName(QStringLiteral("plainTextField"));
    QSpinBox spin;
    spin.setObjectName(QStringLiteral("spinField"));
    QComboBox combo;
    combo.setObjectName(QStringLiteral("comboField"));
    combo.setEditable(true);
    const QList<QWidget *> inputs = {&login, &line, &text, &plainText, &spin, combo.lineEdit(), &button};
    for (QWidget *input : inputs) {
        // The last an emoji key (U+1F600, two UTF-16 units).
        const QString emoji = QString::fromUcs4(U"\U0001F600");
        for (const auto &key :
             {std::make_pair(int(Qt::Key_8), QStringLiteral("8")), std::make_pair(int(Qt::Key_Q), QStringLiteral("q")),
              std::make_pair(int(Qt::Key_Return), QStringLiteral("\r")), std::make_pair(0x1F600, emoji)}) {
            if (input == &button && key.first == Qt::Key_Return)
                continue;
            QKeyEvent typed(QEvent::KeyPress, key.first, Qt::NoModifier, key.second);
            QApplication::sendEvent(input, &typed);
        }
    }
    qInstallMessageHandler(nullptr);
    for (const QString &line : g_notifyLines)
        std::printf("%s\n", line.toUtf8().constData());
    return 0;
}
