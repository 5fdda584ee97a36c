// The automation hook on a local socket, driven by a test client against
// the real login window: opening only on a safe path, every request of the
// protocol, its bounds, and its end while a client is connected.
#include "AutomationTestClient.h"

#include "automation/AutomationExposeWatch.h"
#include "automation/AutomationHook.h"
#include <QtTestHelpers.h>
#include <TempDir.h>
#include <login/Login.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QLocalServer>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A missing key or a value of another type reads as an empty string, so a comparison with the
// expected text fails without a separate check for the key.
QString str(const QJsonObject &reply, const char *key)
{
    return reply.value(QLatin1String(key)).toString();
}

// A reply without a boolean "ok" counts as not ok. Tests of a refusal therefore mostly look at the
// error text as well.
bool isOk(const QJsonObject &reply)
{
    return reply.value(QStringLiteral("ok")).toBool(false);
}

bool socketExists(const QString &path)
{
    // lstat looks at the path itself and does not follow a symbolic link. Whatever kind of file
    // stands there counts, not only a socket.
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// Leaves a socket file nobody listens on, as a killed client does.
void makeStaleSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    qstrncpy(address.sun_path, native.constData(), sizeof(address.sun_path));
    // bind creates the file, and closing the descriptor does not remove it. As listen is not
    // called on it, a later connect to the path is refused, which tells a dead socket from a live
    // one.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ::close(fd);
}

// Gives each test its own folder, a visible login window and a free socket path. The hook is not
// started in SetUp, so that a test can first prepare the path, the environment or a window; most
// call open() for it. Whatever a test leaves behind, the hook or a window named "probe", is
// removed in TearDown.
class AutomationHookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = QString::fromStdString(temp.path()) + QStringLiteral("/hook");
        ASSERT_TRUE(QDir().mkpath(folder));
        // The hook refuses a folder that others can enter, as RefusedPathsOpenNoSocket shows, so
        // the permissions are set here and do not depend on the umask.
        ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        socketPath = folder + QStringLiteral("/automation.sock");
        login.SetAppType(Login::Student);
        login.Show();
        // A fatal failure in SetUp keeps the test body from running. The bodies rely on that:
        // loginChild() uses the result of loginWindow() without a null check.
        ASSERT_TRUE(loginWindow());
    }

    void TearDown() override
    {
        // Null when the test has already deleted the hook, and deleting a null pointer does
        // nothing.
        delete hook.data();
        // The variable belongs to the whole process; left set, it would still name this test's
        // socket when the next test runs.
        qunsetenv(AutomationHook::kEnvironmentName);
        // The login library leaves its windows to the process (and a window
        // may take others with it).
        QList<QPointer<QWidget>> ours;
        // The windows are gathered before one is deleted, because a deletion can destroy other
        // windows and leave plain pointers to them dangling.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("MainWindowClass") || w->objectName() == QLatin1String("probe"))
                ours.append(w);
        }
        // An entry whose window went with an earlier one has become null by now, so no window is
        // deleted twice.
        for (const QPointer<QWidget> &w : ours)
            delete w.data();
    }

    // Only a visible window counts, so a login window that is hidden is passed over. Returns null
    // when there is none.
    static QWidget *loginWindow()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("MainWindowClass") && w->isVisible())
                return w;
        }
        return nullptr;
    }

    // Searches all descendants of the login window by object name and type. The result is null
    // when either does not fit, for example when a QLineEdit is asked for under a button's name.
    template <typename T>
    static T *loginChild(const char *name)
    {
        return loginWindow()->findChild<T *>(QLatin1String(name));
    }

    // Starts the hook on the fixture's path. A failed assertion here leaves only this helper, not
    // the calling test, so the test would go on without a listening hook and fail at its client's
    // requests.
    void open()
    {
        hook = new AutomationHook(qApp);
        QString error;
        ASSERT_TRUE(hook->listen(socketPath, &error)) << error.toStdString();
    }

    // Declared first and so destroyed last: the folder outlives the login object and the other
    // members.
    testsupport::TempDir temp;
    QString folder;
    QString socketPath;
    Login login;
    // The application is the hook's parent, yet tests delete the hook early, one of them from
    // inside a click. QPointer turns null in each case, which keeps TearDown from deleting it
    // again.
    QPointer<AutomationHook> hook;
};

TEST_F(AutomationHookTest, OffUnlessTheEnvironmentNamesASocket)
{
    // Cleared first, so that a value inherited from the shell that runs the tests cannot start a
    // hook here.
    qunsetenv(AutomationHook::kEnvironmentName);
    EXPECT_EQ(AutomationHook::startFromEnvironment(qApp), nullptr);

    qputenv(AutomationHook::kEnvironmentName, QFile::encodeName(socketPath));
    hook = AutomationHook::startFromEnvironment(qApp);
    ASSERT_TRUE(hook);
    // The hook belongs to the application object. Deleting it by hand below is still fine, since a
    // QObject takes itself off its parent's list when it is destroyed.
    EXPECT_EQ(hook->parent(), qApp);
    QFileInfo info(socketPath);
    ASSERT_TRUE(socketExists(socketPath));
    // Masks out the owner's bits and wants nothing left: mode 0600 gives 0, while 0640 would leave
    // ReadGroup and fail.
    EXPECT_EQ(int(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther)),
              0);

    AutomationTestClient client(socketPath);
    EXPECT_TRUE(isOk(client.request({{"op", "ping"}})));
    // Deleting the hook must do two things at once: remove the socket file and end the connection
    // of the client that has just been served.
    delete hook.data();
    EXPECT_FALSE(socketExists(socketPath));
    EXPECT_TRUE(client.waitClosed());
}

TEST_F(AutomationHookTest, RefusedPathsOpenNoSocket)
{
    const QString open = folder + QStringLiteral("/open");
    ASSERT_TRUE(QDir().mkpath(open));
    // Mode 0755: others may list and enter the folder but not write to it, and even that is too
    // open for the hook.
    ASSERT_TRUE(QFile::setPermissions(open, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    const QString file = folder + QStringLiteral("/plain-file");
    {
        QFile plain(file);
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        plain.write("keep me");
    }
    // Each row pairs a path with words its error must contain, so a path refused for some other
    // reason fails the test. The last name alone has 120 characters, more than the 108 bytes a
    // Unix socket address holds on Linux, however short the folder is.
    const struct
    {
        QString path;
        const char *reason;
    } cases[] = {
        {open + QStringLiteral("/a.sock"), "mode 0700"},
        {folder + QStringLiteral("/missing/a.sock"), "does not exist"},
        {QStringLiteral("relative/a.sock"), "absolute"},
        {file, "not a socket"},
        {folder + QStringLiteral("/") + QString(120, QLatin1Char('x')), "too long"},
    };
    for (const auto &c : cases) {
        // Every path is tried twice: through listen(), which gives the reason, and through the
        // environment, where a refusal shows only as a null result.
        AutomationHook refused;
        QString error;
        EXPECT_FALSE(refused.listen(c.path, &error)) << c.reason;
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
        qputenv(AutomationHook::kEnvironmentName, QFile::encodeName(c.path));
        EXPECT_EQ(AutomationHook::startFromEnvironment(qApp), nullptr) << c.reason;
    }
    EXPECT_FALSE(socketExists(open + QStringLiteral("/a.sock")));
    // The file is read back because the hook does replace a stale socket at its path. An ordinary
    // file standing there must keep its content.
    QFile plain(file);
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    EXPECT_EQ(plain.readAll(), QByteArray("keep me"));
}

// Covers both cases of a path already in use. A socket without a listener is replaced, while one
// with a listener makes listen() fail and stays as it is.
TEST_F(AutomationHookTest, AStaleSocketIsReplacedALiveOneIsLeftAlone)
{
    makeStaleSocket(socketPath);
    ASSERT_TRUE(socketExists(socketPath));
    open();
    AutomationTestClient client(socketPath);
    EXPECT_TRUE(isOk(client.request({{"op", "ping"}})));
    // The path has to be free before the other server can bind it; deleting the hook removes the
    // socket file.
    delete hook.data();

    QLocalServer other;
    ASSERT_TRUE(other.listen(socketPath));
    AutomationHook second;
    QString error;
    EXPECT_FALSE(second.listen(socketPath, &error));
    EXPECT_TRUE(error.contains(QLatin1String("listens"))) << error.toStdString();
    // An error alone would not be enough: the other server must still listen and its file must
    // still be there, so the refused attempt has removed nothing.
    EXPECT_TRUE(other.isListening());
    EXPECT_TRUE(socketExists(socketPath));
}

TEST_F(AutomationHookTest, ReadsWindowsAndWidgets)
{
    open();
    AutomationTestClient client(socketPath);

    const QJsonObject windows = client.request({{"op", "windows"}});
    ASSERT_TRUE(isOk(windows));
    // The checks inside the loop run only for a window of the right name. Without this flag an
    // empty list, or one without the login window, would pass.
    bool loginListed = false;
    for (const QJsonValue &w : windows.value(QStringLiteral("windows")).toArray()) {
        const QJsonObject window = w.toObject();
        if (str(window, "name") == QLatin1String("MainWindowClass")) {
            loginListed = window.value(QStringLiteral("visible")).toBool();
            EXPECT_EQ(str(window, "title"), QStringLiteral("登录"));
            EXPECT_EQ(window.value(QStringLiteral("width")).toInt(), 370);
        }
    }
    EXPECT_TRUE(loginListed);

    const QJsonObject button = client.request({{"op", "find"}, {"name", "btn_login"}});
    ASSERT_TRUE(isOk(button));
    EXPECT_TRUE(button.value(QStringLiteral("found")).toBool());
    EXPECT_EQ(button.value(QStringLiteral("count")).toInt(), 1);
    EXPECT_EQ(str(button, "class"), QStringLiteral("QPushButton"));
    EXPECT_EQ(str(button, "text"), QStringLiteral("登录"));
    EXPECT_TRUE(button.value(QStringLiteral("visible")).toBool());
    // The login button starts out disabled. ClicksReachButtonsThatCanTakeThem relies on the same
    // state for its refused click.
    EXPECT_FALSE(button.value(QStringLiteral("enabled")).toBool());
    QPushButton *loginButton = loginChild<QPushButton>("btn_login");
    // Positions are in screen coordinates, not relative to the parent: the expected x is that of
    // the button's own left edge mapped to the screen.
    EXPECT_EQ(button.value(QStringLiteral("x")).toInt(), loginButton->mapToGlobal(QPoint(0, 0)).x());
    EXPECT_EQ(button.value(QStringLiteral("width")).toInt(), loginButton->width());

    // To "find", a name without a match is a valid question: the reply is ok, with found false and
    // count 0. A click on the same name is an error.
    const QJsonObject missing = client.request({{"op", "find"}, {"name", "no_such_widget"}});
    EXPECT_TRUE(isOk(missing));
    // The defaults are chosen to fail: with true here and -1 below, a reply that lacks the key
    // does not pass for the expected false or 0.
    EXPECT_FALSE(missing.value(QStringLiteral("found")).toBool(true));
    EXPECT_EQ(missing.value(QStringLiteral("count")).toInt(-1), 0);

    // "children" is one flat list of descendants down to the given depth, not a nested tree. That
    // is why names from different levels can be looked up in it, and why depth 1 below must give a
    // shorter list than depth 3.
    const QJsonObject tree = client.request({{"op", "tree"}, {"name", "MainWindowClass"}, {"depth", 3}});
    ASSERT_TRUE(isOk(tree));
    QStringList names;
    for (const QJsonValue &entry : tree.value(QStringLiteral("children")).toArray())
        names << str(entry.toObject(), "name");
    EXPECT_TRUE(names.contains(QStringLiteral("main_widget")));
    EXPECT_TRUE(names.contains(QStringLiteral("le_phone_umber")));
    EXPECT_FALSE(tree.value(QStringLiteral("truncated")).toBool(true));
    const QJsonObject shallow = client.request({{"op", "tree"}, {"name", "MainWindowClass"}, {"depth", 1}});
    EXPECT_LT(shallow.value(QStringLiteral("children")).toArray().size(),
              tree.value(QStringLiteral("children")).toArray().size());

    const QJsonObject size = client.request({{"op", "property"}, {"name", "btn_login"}, {"property", "size"}});
    ASSERT_TRUE(isOk(size));
    // A size is sent as an object with its own width, whereas a plain number such as maxLength
    // below arrives as the value itself.
    EXPECT_EQ(size.value(QStringLiteral("value")).toObject().value(QStringLiteral("width")).toInt(), 286);
    const QJsonObject maxLength = client.request(
        {{"op", "property"}, {"name", "le_phone_umber"}, {"property", "maxLength"}});
    EXPECT_EQ(maxLength.value(QStringLiteral("value")).toInt(), 120);
    const QJsonObject unknown = client.request({{"op", "property"}, {"name", "btn_login"}, {"property", "nothing"}});
    EXPECT_TRUE(isOk(unknown));
    // isNull() is true for a JSON null but not for an absent key, so an unknown property must
    // still be answered with a "value" that is null.
    EXPECT_TRUE(unknown.value(QStringLiteral("value")).isNull());
}

// The widget under a point of the screen is named with its named
// ancestors: what a pointer's click there would reach; no widget outside
// the client's windows, and a point that is not two whole numbers refused.
TEST_F(AutomationHookTest, NamesTheWidgetUnderAPointOfTheScreen)
{
    open();
    AutomationTestClient client(socketPath);
    QPushButton *loginButton = loginChild<QPushButton>("btn_login");
    // The centre is mapped to the screen because "widgetAt" takes screen coordinates, unlike the x
    // and y of a click, which count from the widget's corner.
    const QPoint centre = loginButton->mapToGlobal(loginButton->rect().center());
    const QJsonObject under = client.request({{"op", "widgetAt"}, {"x", centre.x()}, {"y", centre.y()}});
    ASSERT_TRUE(isOk(under));
    EXPECT_TRUE(under.value(QStringLiteral("found")).toBool());
    EXPECT_EQ(str(under, "name"), QStringLiteral("btn_login"));
    EXPECT_EQ(str(under, "class"), QStringLiteral("QPushButton"));
    // The path runs from the widget outwards to its window, joined by "/". Only its two ends are
    // checked, so containers in between may change.
    EXPECT_TRUE(str(under, "path").startsWith(QStringLiteral("btn_login/"))) << str(under, "path").toStdString();
    EXPECT_TRUE(str(under, "path").endsWith(QStringLiteral("MainWindowClass"))) << str(under, "path").toStdString();

    const QJsonObject outside = client.request({{"op", "widgetAt"}, {"x", -5000}, {"y", -5000}});
    ASSERT_TRUE(isOk(outside));
    EXPECT_FALSE(outside.value(QStringLiteral("found")).toBool(true));
    // A point outside all windows is an answer, but a coordinate given as text is a mistake in the
    // request and is refused.
    EXPECT_FALSE(isOk(client.request({{"op", "widgetAt"}, {"x", "left"}, {"y", 2}})));
}

TEST_F(AutomationHookTest, TypingFillsTheFieldsAndHiddenInputStaysHidden)
{
    open();
    AutomationTestClient client(socketPath);
    auto *phone = loginChild<QLineEdit>("le_phone_umber");
    auto *secret = loginChild<QLineEdit>("le_password_or_captcha");
    // The key log counts what is typed into the login fields.
    EXPECT_TRUE(phone->property("keyLogCountOnly").toBool());
    EXPECT_TRUE(secret->property("keyLogCountOnly").toBool());

    EXPECT_TRUE(isOk(client.request({{"op", "type"}, {"name", "le_phone_umber"}, {"text", "10086"}})));
    EXPECT_EQ(phone->text(), QStringLiteral("10086"));
    EXPECT_TRUE(isOk(client.request({{"op", "key"}, {"name", "le_phone_umber"}, {"key", "Backspace"}})));
    EXPECT_EQ(phone->text(), QStringLiteral("1008"));

    // The button switches between the two kinds of login, so it is clicked only when the field is
    // not yet in password mode; a click without this check could switch away from it.
    if (secret->echoMode() != QLineEdit::Password) {
        ASSERT_TRUE(isOk(client.request({{"op", "click"}, {"name", "btn_switch_password_or_captcha_load"}})));
    }
    ASSERT_EQ(secret->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(isOk(client.request({{"op", "type"}, {"name", "le_password_or_captcha"}, {"text", "abc12345"}})));
    EXPECT_EQ(secret->text(), QStringLiteral("abc12345"));
    const QJsonObject shown = client.request({{"op", "find"}, {"name", "le_password_or_captcha"}});
    EXPECT_FALSE(str(shown, "text").contains(QLatin1String("abc12345")));
    // One mask character for each typed one: "abc12345" has 8 characters, so the reply tells the
    // length but not the text.
    EXPECT_EQ(str(shown, "text").size(), 8);
    const QJsonObject property = client.request(
        {{"op", "property"}, {"name", "le_password_or_captcha"}, {"property", "text"}});
    EXPECT_FALSE(property.value(QStringLiteral("value")).toString().contains(QLatin1String("abc12345")));
    // Every property that bears its text tells what the field shows.
    secret->selectAll();
    // The selection made above matters for "selectedText": without it that property would be empty
    // and could not equal the displayed text. In password mode displayText() returns the mask
    // characters, which all three properties must give.
    for (const char *name : {"text", "selectedText", "displayText"}) {
        const QJsonObject read = client.request(
            {{"op", "property"}, {"name", "le_password_or_captcha"}, {"property", name}});
        ASSERT_TRUE(isOk(read)) << name;
        EXPECT_EQ(read.value(QStringLiteral("value")).toString(), secret->displayText()) << name;
    }

    // The code login shows its input: any text arrives as typed.
    ASSERT_TRUE(isOk(client.request({{"op", "click"}, {"name", "btn_switch_password_or_captcha_load"}})));
    ASSERT_EQ(secret->echoMode(), QLineEdit::Normal);
    // The text mixes Chinese characters with an emoji that takes two UTF-16 units in a QString, so
    // input sent unit by unit must keep the pair together. The field must hold exactly this text,
    // with nothing left of the password typed before.
    EXPECT_TRUE(isOk(client.request({{"op", "type"}, {"name", "le_password_or_captcha"}, {"text", "验证码 😀 ok"}})));
    EXPECT_EQ(secret->text(), QStringLiteral("验证码 😀 ok"));
    EXPECT_EQ(str(client.request({{"op", "find"}, {"name", "le_password_or_captcha"}}), "text"),
              QStringLiteral("验证码 😀 ok"));

    // "enter" ends the text with Return.
    auto *probe = new QWidget;
    // TearDown deletes top-level widgets of this name, so the widget needs no delete here, even
    // when an assertion ends the test early.
    probe->setObjectName(QStringLiteral("probe"));
    auto *field = new QLineEdit(probe);
    field->setObjectName(QStringLiteral("probeField"));
    probe->show();
    // The spy has to be connected before the request, as it records only signals sent after its
    // creation. The count of 1 below also rules out a doubled Return.
    QSignalSpy returned(field, &QLineEdit::returnPressed);
    EXPECT_TRUE(isOk(client.request({{"op", "type"}, {"name", "probeField"}, {"text", "hi"}, {"enter", true}})));
    EXPECT_EQ(field->text(), QStringLiteral("hi"));
    EXPECT_EQ(returned.count(), 1);
}

TEST_F(AutomationHookTest, ClicksReachButtonsThatCanTakeThem)
{
    open();
    AutomationTestClient client(socketPath);
    auto *toggle = loginChild<QPushButton>("btn_switch_password_or_captcha_load");
    QSignalSpy clicked(toggle, &QPushButton::clicked);
    const QString before = toggle->text();
    EXPECT_TRUE(isOk(client.request({{"op", "click"}, {"name", "btn_switch_password_or_captcha_load"}})));
    EXPECT_EQ(clicked.count(), 1);
    // The spy shows only that the signal was sent; the changed caption shows that the login window
    // has acted on it.
    EXPECT_NE(toggle->text(), before);
    EXPECT_TRUE(
        isOk(client.request({{"op", "click"}, {"name", "btn_switch_password_or_captcha_load"}, {"x", 2}, {"y", 2}})));
    // A click with x and y aims at a point inside the widget, here 2 pixels from its top left
    // corner, and counts like one without a position.
    EXPECT_EQ(clicked.count(), 2);

    // Put the password login up again: its code button is hidden there.
    if (loginChild<QLineEdit>("le_password_or_captcha")->echoMode() != QLineEdit::Password) {
        ASSERT_TRUE(isOk(client.request({{"op", "click"}, {"name", "btn_switch_password_or_captcha_load"}})));
    }
    // Requests that must be refused, each with words from the expected error. The switch button
    // itself can be clicked, so in its rows only the index or the position is at fault: index 1
    // asks for a second widget of that name. The value 1e300 fits no int, and converting it
    // unchecked would be undefined in C++.
    const struct
    {
        QJsonObject request;
        const char *error;
    } refused[] = {
        {{{"op", "click"}, {"name", "btn_login"}}, "disabled"},
        {{{"op", "click"}, {"name", "btn_captcha"}}, "hidden"},
        {{{"op", "click"}, {"name", "no_such_widget"}}, "not found"},
        {{{"op", "click"}, {"name", "btn_switch_password_or_captcha_load"}, {"index", 1}}, "not found"},
        {{{"op", "click"}, {"name", "btn_switch_password_or_captcha_load"}, {"x", 5000}, {"y", 2}}, "outside"},
        {{{"op", "type"}, {"name", "btn_captcha"}, {"text", "x"}}, "hidden"},
        {{{"op", "key"}, {"name", "le_phone_umber"}, {"key", "NoSuchKey"}}, "unknown key"},
        // Numbers that are no whole number within range.
        {{{"op", "click"}, {"name", "btn_switch_password_or_captcha_load"}, {"x", 1e300}, {"y", 2}}, "whole numbers"},
        {{{"op", "click"}, {"name", "btn_switch_password_or_captcha_load"}, {"x", 2.5}, {"y", 2}}, "whole numbers"},
        {{{"op", "click"}, {"name", "btn_switch_password_or_captcha_load"}, {"index", -1e300}}, "whole number"},
        {{{"op", "click"}, {"name", "btn_switch_password_or_captcha_load"}, {"index", "1"}}, "whole number"},
    };
    // Taken after the login kind was put right, so it is 2 or 3 depending on whether that needed a
    // click. The refused requests must leave it unchanged.
    const int clicks = clicked.count();
    for (const auto &r : refused) {
        const QJsonObject reply = client.request(r.request);
        EXPECT_FALSE(isOk(reply)) << r.error;
        EXPECT_TRUE(str(reply, "error").contains(QLatin1String(r.error))) << str(reply, "error").toStdString();
    }
    EXPECT_EQ(clicked.count(), clicks);
}

TEST_F(AutomationHookTest, GrabsAWidgetOrTheActiveWindowAsPng)
{
    open();
    AutomationTestClient client(socketPath);
    // The same checks run for both ways to choose the picture: a widget by its name and the window
    // that is active.
    for (const QJsonObject &request : {QJsonObject{{"op", "grab"}, {"name", "MainWindowClass"}},
                                       QJsonObject{{"op", "grab"}, {"window", "active"}}}) {
        const QJsonObject reply = client.request(request);
        ASSERT_TRUE(isOk(reply)) << str(reply, "error").toStdString();
        // The picture travels as base64 text inside the JSON reply. It is decoded in full, so that
        // its real size can be compared with the one the reply states.
        const QImage picture = QImage::fromData(QByteArray::fromBase64(str(reply, "png").toLatin1()), "PNG");
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.width(), reply.value(QStringLiteral("width")).toInt());
        EXPECT_EQ(picture.height(), reply.value(QStringLiteral("height")).toInt());
        EXPECT_GT(picture.width(), 0);
    }
    QWidget big;
    big.setObjectName(QStringLiteral("big"));
    // Only the width exceeds 4096; one side that is too long is enough for a refusal, even with
    // few pixels in all.
    big.resize(5000, 10);
    const QJsonObject tooBig = client.request({{"op", "grab"}, {"name", "big"}});
    EXPECT_FALSE(isOk(tooBig));
    EXPECT_TRUE(str(tooBig, "error").contains(QLatin1String("4096"))) << str(tooBig, "error").toStdString();
}

TEST_F(AutomationHookTest, ResizesAShownWindowWithinItsBounds)
{
    open();
    AutomationTestClient client(socketPath);
    // On the stack, unlike the probe windows of other tests: it is destroyed at the end of the
    // test together with its child "inner", and its name is not one TearDown looks for.
    QWidget window;
    window.setObjectName(QStringLiteral("sized"));
    window.setMinimumSize(300, 200);
    auto *inner = new QWidget(&window);
    inner->setObjectName(QStringLiteral("inner"));
    window.show();
    const QJsonObject reply = client.request({{"op", "resize"}, {"name", "sized"}, {"width", 640}, {"height", 480}});
    ASSERT_TRUE(isOk(reply)) << str(reply, "error").toStdString();
    EXPECT_EQ(window.size(), QSize(640, 480));
    EXPECT_EQ(reply.value(QStringLiteral("width")).toInt(), 640);
    // Below its minimum: it takes its minimum and says so.
    const QJsonObject small = client.request({{"op", "resize"}, {"name", "sized"}, {"width", 10}, {"height", 10}});
    ASSERT_TRUE(isOk(small));
    EXPECT_EQ(window.size(), QSize(300, 200));
    EXPECT_EQ(small.value(QStringLiteral("height")).toInt(), 200);
    // Refused: a widget inside a window, sizes out of bounds or not whole.
    const QJsonObject refused[] = {
        client.request({{"op", "resize"}, {"name", "inner"}, {"width", 50}, {"height", 50}}),
        client.request({{"op", "resize"}, {"name", "sized"}, {"width", 5000}, {"height", 50}}),
        client.request({{"op", "resize"}, {"name", "sized"}, {"width", 0}, {"height", 50}}),
        client.request({{"op", "resize"}, {"name", "sized"}, {"width", 50.5}, {"height", 50}}),
        client.request({{"op", "resize"}, {"name", "sized"}, {"height", 50}}),
    };
    // The requests were all sent, in order, while the array was filled; this loop only judges the
    // replies.
    for (const QJsonObject &r : refused)
        EXPECT_FALSE(isOk(r)) << QJsonDocument(r).toJson().toStdString();
    // Still the minimum size reached above, so none of the refused requests changed the window,
    // not even the one that gave only a valid height.
    EXPECT_EQ(window.size(), QSize(300, 200));
}

TEST_F(AutomationHookTest, BadRequestsAreAnsweredAndTheConnectionGoesOn)
{
    open();
    AutomationTestClient client(socketPath);
    // Written as raw lines because a JSON object cannot express the first ones, which are broken
    // JSON or an array. The others are valid objects with an unknown operation, a field of the
    // wrong type or range, or a missing field.
    const QByteArray lines[] = {
        "{not json\n",
        "[1,2]\n",
        "{\"op\":\"fly\"}\n",
        "{\"op\":\"find\",\"name\":42}\n",
        "{\"op\":\"find\",\"name\":\"btn_login\",\"index\":-1}\n",
        "{\"op\":\"find\",\"name\":\"btn_login\",\"index\":1.5}\n",
        "{\"op\":\"click\"}\n",
        "{\"op\":\"type\",\"name\":\"le_phone_umber\"}\n",
        "{\"op\":\"property\",\"name\":\"btn_login\"}\n",
        "{\"op\":\"grab\",\"window\":\"other\"}\n",
    };
    for (const QByteArray &line : lines) {
        client.send(line);
        const QJsonObject reply = client.readReply();
        // The default of true makes a reply without "ok" fail as well: a refusal has to be stated,
        // together with an error text.
        EXPECT_FALSE(reply.value(QStringLiteral("ok")).toBool(true)) << line.toStdString();
        EXPECT_FALSE(str(reply, "error").isEmpty()) << line.toStdString();
    }
    const QJsonObject tooLong = client.request(
        {{"op", "type"}, {"name", "le_phone_umber"}, {"text", QString(4097, QLatin1Char('a'))}});
    EXPECT_TRUE(str(tooLong, "error").contains(QLatin1String("too long")));
    // The text of 4097 characters is refused as a whole. An empty field shows that it was neither
    // cut to a permitted length nor typed in part.
    EXPECT_TRUE(loginChild<QLineEdit>("le_phone_umber")->text().isEmpty());

    // Several requests in one write: one reply each, in order.
    client.send("\n{\"op\":\"ping\"}\r\n{\"op\":\"fly\"}\n{\"op\":\"find\",\"name\":\"btn_login\"}\n");
    // Four lines were sent, but only three replies are read: the empty first line gets none. The
    // line ended by "\r\n" is taken like one ended by "\n", so the order is ok, refused, found.
    EXPECT_TRUE(isOk(client.readReply()));
    EXPECT_FALSE(isOk(client.readReply()));
    EXPECT_TRUE(client.readReply().value(QStringLiteral("found")).toBool());
    EXPECT_TRUE(isOk(client.request({{"op", "ping"}})));
}

TEST_F(AutomationHookTest, AnOverLongLineIsRefusedAndClosed)
{
    open();
    AutomationTestClient client(socketPath);
    // Exactly the limit still passes (as a bad request).
    client.send(QByteArray(65536, ' ') + '\n');
    // The connection must still serve requests after a line of exactly 65536 bytes.
    EXPECT_TRUE(isOk(client.request({{"op", "ping"}})));
    // No line end is sent, so the hook has to refuse on the number of bytes held and cannot wait
    // for the line to be complete.
    client.send(QByteArray(65536 + 100, 'x'));
    const QJsonObject reply = client.readReply();
    EXPECT_FALSE(isOk(reply));
    EXPECT_TRUE(str(reply, "error").contains(QLatin1String("longer")));
    // Unlike a bad request, a line that is too long ends the connection. The next client shows
    // that only this connection was ended and the hook still listens.
    EXPECT_TRUE(client.waitClosed());

    AutomationTestClient next(socketPath);
    EXPECT_TRUE(isOk(next.request({{"op", "ping"}})));
}

TEST_F(AutomationHookTest, TellsWhenWindowsWereFirstShown)
{
    // The login window was shown before the hook began: marked early.
    ASSERT_TRUE(testsupport::waitUntil([]() { return loginWindow()->windowHandle()->isExposed(); }));
    // The order matters: the window must be exposed before the hook starts, or its first expose
    // would be seen as it happens and not be marked early.
    open();
    AutomationTestClient client(socketPath);
    const QJsonObject login = client.request({{"op", "firstExpose"}, {"name", "MainWindowClass"}});
    ASSERT_TRUE(isOk(login));
    EXPECT_TRUE(login.value(QStringLiteral("exposed")).toBool());
    EXPECT_EQ(str(login, "class"), QStringLiteral("LoginMainWindow"));
    EXPECT_TRUE(login.value(QStringLiteral("early")).toBool());
    // No window of this name exists yet. The question is still answered with ok, and "exposed" is
    // false.
    const QJsonObject none = client.request({{"op", "firstExpose"}, {"name", "probe"}});
    ASSERT_TRUE(isOk(none));
    EXPECT_FALSE(none.value(QStringLiteral("exposed")).toBool(true));

    // A window shown afterwards: the moment of its first expose, on the
    // monotonic clock a starter of the program reads.
    const double before = AutomationExposeWatch::monotonicUs();
    auto *probe = new QWidget;
    probe->setObjectName(QStringLiteral("probe"));
    probe->resize(120, 80);
    probe->show();
    QJsonObject shown;
    // Expose events arrive through the event loop some time after show(), so the request is
    // repeated until it reports one. The last reply stays in "shown", and the checks below all
    // read that one reply.
    ASSERT_TRUE(testsupport::waitUntil([&]() {
        shown = client.request({{"op", "firstExpose"}, {"name", "probe"}});
        return shown.value(QStringLiteral("exposed")).toBool();
    }));
    EXPECT_EQ(str(shown, "class"), QStringLiteral("QWidget"));
    EXPECT_FALSE(shown.value(QStringLiteral("early")).toBool(true));
    const double at = shown.value(QStringLiteral("monotonicUs")).toDouble();
    // The reported time must lie between a reading taken before the window was created and one
    // taken now, which holds only if all three come from the same clock.
    EXPECT_GE(at, before);
    EXPECT_LE(at, AutomationExposeWatch::monotonicUs());
    // Hidden and shown again: still the first time.
    probe->hide();
    probe->show();
    // Waits for the second expose before asking again; otherwise the time could be unchanged
    // merely because nothing had happened yet.
    ASSERT_TRUE(testsupport::waitUntil([&]() { return probe->windowHandle()->isExposed(); }));
    EXPECT_EQ(
        client.request({{"op", "firstExpose"}, {"name", "probe"}}).value(QStringLiteral("monotonicUs")).toDouble(), at);
    // Without a name: the first window of all, the login window.
    EXPECT_EQ(str(client.request({{"op", "firstExpose"}}), "name"), QStringLiteral("MainWindowClass"));
}

// Shows more windows than the watch keeps and checks that its list stops at the limit, with the
// last window not recorded.
TEST_F(AutomationHookTest, RemembersOnlySoManyWindows)
{
    open();
    const AutomationExposeWatch *watch = AutomationExposeWatch::current();
    ASSERT_TRUE(watch);
    // Owns the windows, which are destroyed when the test ends and before TearDown runs.
    std::vector<std::unique_ptr<QWidget>> windows;
    for (int i = 0; i < AutomationExposeWatch::kMaxWindows + 6; ++i) {
        windows.push_back(std::make_unique<QWidget>());
        windows.back()->setObjectName(QStringLiteral("many%1").arg(i));
        windows.back()->resize(20, 20);
        windows.back()->show();
    }
    ASSERT_TRUE(testsupport::waitUntil([&]() { return windows.back()->windowHandle()->isExposed(); }));
    // Handles what is still queued, so that the list is counted after the watch has had the chance
    // to exceed its limit.
    QApplication::processEvents();
    EXPECT_EQ(watch->entries().size(), AutomationExposeWatch::kMaxWindows);
    AutomationTestClient client(socketPath);
    // The name is a fixed number tied to the limit: with 64 the loop runs to 64 + 6 - 1 = 69, the
    // last window shown. Another limit needs another number here.
    EXPECT_FALSE(
        client.request({{"op", "firstExpose"}, {"name", "many69"}}).value(QStringLiteral("exposed")).toBool(true));
    // With the hook, the watch goes.
    delete hook.data();
    // "watch" points to a deleted object from here on; only the static current() may still be
    // asked.
    EXPECT_EQ(AutomationExposeWatch::current(), nullptr);
}

TEST_F(AutomationHookTest, OnlyAFewClientsAtOnce)
{
    open();
    std::vector<std::unique_ptr<AutomationTestClient>> clients;
    for (int i = 0; i < AutomationHook::kMaxClients; ++i) {
        clients.push_back(std::make_unique<AutomationTestClient>(socketPath));
        // The answered ping proves that the hook has accepted this client. A bare connection could
        // still be waiting in the socket's queue and not count towards the limit yet.
        EXPECT_TRUE(isOk(clients.back()->request({{"op", "ping"}})));
    }
    AutomationTestClient extra(socketPath);
    // This client sends nothing: the refusal comes by itself as soon as the connection is one too
    // many.
    const QJsonObject reply = extra.readReply();
    EXPECT_TRUE(str(reply, "error").contains(QLatin1String("too many")));
    EXPECT_TRUE(extra.waitClosed());

    clients.front().reset();
    // The hook learns of the closed connection only through its event loop. A new client that
    // connects before the count has dropped could be refused like the one above.
    ASSERT_TRUE(testsupport::waitUntil([this]() { return hook->clientCount() < AutomationHook::kMaxClients; }));
    AutomationTestClient after(socketPath);
    EXPECT_TRUE(isOk(after.request({{"op", "ping"}})));
}

TEST_F(AutomationHookTest, DeletingTheHookWithAHalfRequestEndsTheClient)
{
    open();
    AutomationTestClient client(socketPath);
    // The answer to the ping shows the hook holds the half line that came with it.
    client.send("{\"op\":\"ping\"}\n{\"op\":\"find\",\"na");
    EXPECT_TRUE(isOk(client.readReply()));
    delete hook.data();
    EXPECT_FALSE(socketExists(socketPath));
    // The unfinished second line gets no reply; the client sees only the end of the connection.
    EXPECT_TRUE(client.waitClosed());
}

TEST_F(AutomationHookTest, AClickThatDeletesTheHookEndsCleanly)
{
    open();
    auto *probe = new QWidget;
    probe->setObjectName(QStringLiteral("probe"));
    auto *button = new QPushButton(QStringLiteral("end"), probe);
    button->setObjectName(QStringLiteral("endHook"));
    // Deletes the hook while it is still handling the request that caused the click, so control
    // returns into code whose object is gone. The captured fixture outlives the button, which
    // TearDown deletes.
    QObject::connect(button, &QPushButton::clicked, [this]() { delete hook.data(); });
    probe->show();

    AutomationTestClient client(socketPath);
    // Both lines go out in one write, so the ping may already be in the hook's buffer when the
    // click destroys it. The test asks only for the connection to end and leaves open whether a
    // reply arrives first.
    client.send("{\"op\":\"click\",\"name\":\"endHook\"}\n{\"op\":\"ping\"}\n");
    EXPECT_TRUE(client.waitClosed());
    EXPECT_TRUE(hook.isNull());
    EXPECT_FALSE(socketExists(socketPath));
}

TEST_F(AutomationHookTest, AClickIntoAModalDialogIsAnsweredAndTheDialogCanBeDriven)
{
    open();
    auto *probe = new QWidget;
    probe->setObjectName(QStringLiteral("probe"));
    auto *opener = new QPushButton(QStringLiteral("open"), probe);
    opener->setObjectName(QStringLiteral("openDialog"));
    std::atomic<int> dialogResult{-1};
    QObject::connect(opener, &QPushButton::clicked, probe, [probe, &dialogResult]() {
        // The dialog lives on the stack of the click handler, and exec() runs its own event loop
        // there. The handler returns only after "dialogOk" is clicked, so the hook must answer the
        // first click before the handler has ended.
        QDialog dialog(probe);
        dialog.setObjectName(QStringLiteral("modalDialog"));
        auto *ok = new QPushButton(QStringLiteral("ok"), &dialog);
        ok->setObjectName(QStringLiteral("dialogOk"));
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        dialogResult = dialog.exec();
    });
    probe->show();

    // The client runs apart: the modal loop holds this thread until it ends.
    std::atomic<bool> done{false};
    // Plain objects are enough for the replies: the driver thread writes them, and this thread
    // reads them only after join().
    QJsonObject first;
    QJsonObject second;
    QJsonObject third;
    std::thread driver([&]() {
        AutomationTestClient client(socketPath);
        first = client.request({{"op", "click"}, {"name", "openDialog"}});
        // Sent only once the first click has been answered. If that reply waited for the dialog to
        // close, this request would never leave and nothing would close the dialog.
        second = client.request({{"op", "click"}, {"name", "dialogOk"}});
        third = client.request({{"op", "ping"}});
        done = true;
    });
    // Waiting keeps this thread's events running, which the hook and the windows need to serve the
    // driver. While the dialog is open, its nested loop does that in here.
    const bool finished = testsupport::waitUntil([&]() { return done.load(); });
    // Joined before the assertion, because a failed ASSERT returns at once, and destroying a
    // std::thread that is still joinable ends the whole process.
    driver.join();
    ASSERT_TRUE(finished);
    EXPECT_TRUE(isOk(first));
    // "modal" tells the client that its click left a modal dialog open, so it knows to drive that
    // dialog next.
    EXPECT_TRUE(first.value(QStringLiteral("modal")).toBool());
    EXPECT_TRUE(isOk(second)) << str(second, "error").toStdString();
    EXPECT_TRUE(isOk(third));
    // Accepted can come only from the click on "dialogOk" having reached accept(); the starting
    // value -1 would mean that exec() had not returned.
    EXPECT_EQ(dialogResult.load(), int(QDialog::Accepted));
}

} // namespace
