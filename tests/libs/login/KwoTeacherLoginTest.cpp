/*
 * Drives the teacher login window with mouse and key events against a simulated server, and checks
 * the requests it posts, the texts it shows and the signal it ends with. A login is a chain of
 * three posts: the key path gives a public key, the login path receives the credentials encrypted
 * with it, and the role path is asked with the session id and token that came back. The fixture
 * answers the key path for every test; the tests add the other routes they need, set the host and
 * then start the login. A chain that fails ends with an error text and a free button, one that
 * succeeds with the signal and the window's deletion.
 */
#include "login/KwoTeacherLogin.h"
#include "LogCapture.h"
#include "LoginTestEnv.h"
#include "QStringPrinter.h"
#include "QtTestHelpers.h"
#include "TestKeyPair.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using testsupport::LogCapture;

namespace {

const char kKeyPath[] = "/user/auth/key";
const char kTeacherLoginPath[] = "/user/auth/login";
const char kRolePath[] = "/tav/teaching/teacher/getTeacherRoleDto";

// Widgets are looked up by object name, so renaming one in the window shows up here as a failed
// test and not as a compile error.
class KwoTeacherLoginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(keys.ok());
        ASSERT_TRUE(env.sim().ok());
        // The newest route for a path answers first, so a test that needs a slow or unusable key
        // just adds its own route over this one.
        ASSERT_TRUE(
            env.addRoute(QJsonObject{{"method", "POST"},
                                     {"path", kKeyPath},
                                     {"json", QJsonObject{{"success", true}, {"data", keys.publicKeyBase64()}}}}));
        window = new KwoTeacherLogin;
        window->show();
    }
    // After a successful login the window has deleted itself and the QPointer is null; deleting
    // null does nothing. The same holds when SetUp stopped at an assertion before making the
    // window.
    void TearDown() override { delete window.data(); }

    // EXPECT and not ASSERT, because ASSERT only works in functions returning void. A missing name
    // is reported, and the caller then gets null.
    template <typename T>
    T *child(const char *name) const
    {
        T *found = window->findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QLineEdit *account() const { return child<QLineEdit>("leAccount"); }
    QLineEdit *password() const { return child<QLineEdit>("lePassword"); }
    QPushButton *loginButton() const { return child<QPushButton>("pbLogin"); }
    QLabel *error() const { return child<QLabel>("lbError"); }

    // Types after whatever the fields already hold; a test that reuses the window must clear them
    // first.
    void typeCredentials(const QString &user, const QString &pass)
    {
        QTest::keyClicks(account(), user);
        QTest::keyClicks(password(), pass);
    }

    // Tests the whole end state at once. An error text left from an earlier attempt does not pass
    // while the button is still disabled, and the window is checked first because the lookups go
    // through it.
    bool waitError(const QString &text)
    {
        // The chain is over once the button is free again.
        return testsupport::waitUntil(
            [&] { return window && loginButton()->isEnabled() && error()->isVisible() && error()->text() == text; },
            5000);
    }

    TestKeyPair keys;
    LoginTestEnv env;
    // Turns null when the window deletes itself, which is how a test sees that it has closed.
    QPointer<KwoTeacherLogin> window;
};

TEST_F(KwoTeacherLoginTest, ChainPostsEncryptedCredentialsAndEmitsLoginAndRole)
{
    ASSERT_TRUE(env.addRoute(QJsonObject{
        {"method", "POST"},
        {"path", kTeacherLoginPath},
        {"json", QJsonObject{{"success", true},
                             {"data", QJsonObject{{"sessionId", "sess-9"}, {"token", "tok-9"}, {"name", "Zhang"}}}}}}));
    // Holds an array and a nested object, to show that the role data reaches the signal unchanged
    // at any depth.
    const QJsonObject role{{"roleType", 2}, {"subjects", QJsonArray{"math", "art"}}, {"deep", QJsonObject{{"x", 1}}}};
    ASSERT_TRUE(env.addRoute(QJsonObject{
        {"method", "POST"}, {"path", kRolePath}, {"json", QJsonObject{{"success", true}, {"data", role}}}}));
    // Both hosts are the same server, one with a trailing slash and one without, so both ways of
    // joining host and path are used.
    window->setHost(env.baseUrl() + "/", env.baseUrl());
    QSignalSpy done(window.data(), &KwoTeacherLogin::sgnlLoginDone);

    // Non-ASCII text cannot be typed key by key; the pre-fill path sets it.
    window->setDefaultUser("zhang.san", QStringLiteral("密码Pw1"));
    // Installed before the click, so that it sees what the whole chain logs.
    LogCapture log;
    QTest::mouseClick(loginButton(), Qt::LeftButton);
    // The busy state is read before events are pumped for the first answer; later it could already
    // be gone.
    EXPECT_EQ(loginButton()->text(), QStringLiteral("登录中"));
    EXPECT_FALSE(loginButton()->isEnabled());
    ASSERT_TRUE(testsupport::waitForSignal(done, 10000));

    EXPECT_EQ(done.at(0).at(0).toJsonObject(),
              (QJsonObject{{"login", QJsonObject{{"sessionId", "sess-9"}, {"token", "tok-9"}, {"name", "Zhang"}}},
                           {"teacherType", role}}));
    EXPECT_TRUE(testsupport::waitUntil([&] { return window.isNull(); }, 3000)); // closed and deleted
    // The log may name the user, but must hold neither the session id nor the token.
    EXPECT_TRUE(log.text().contains("Zhang"));
    EXPECT_FALSE(log.text().contains("sess-9"));
    EXPECT_FALSE(log.text().contains("tok-9"));

    const QJsonObject keyRequest = env.requests(kKeyPath).at(0).toObject();
    // Even a request without parameters carries an empty JSON object as its body.
    EXPECT_EQ(keyRequest.value("body").toString(), "{}");
    const QJsonObject keyHeaders = keyRequest.value("headers").toObject();
    EXPECT_EQ(keyHeaders.value("content-type").toString(), "application/json");
    EXPECT_EQ(keyHeaders.value("tav-code").toString(), "TAV_TEACHING");

    const QJsonObject body = env.lastBody(kTeacherLoginPath);
    EXPECT_EQ(keys.decrypt(body.value("username").toString()), QByteArray("zhang.san@school.test"));
    // The password is encrypted as UTF-8: two Chinese characters of three bytes each and three
    // ASCII letters give 9 bytes.
    EXPECT_EQ(keys.decrypt(body.value("password").toString()), QStringLiteral("密码Pw1").toUtf8());
    // Compared as a QJsonValue, because toBool() would also give false if the field were missing.
    EXPECT_EQ(body.value("rememberMe"), QJsonValue(false));
    EXPECT_EQ(body.value("type").toString(), "oa");

    const QJsonObject roleHeaders = env.requests(kRolePath).at(0).toObject().value("headers").toObject();
    // The session id and the token from the login answer travel as headers, the token without any
    // prefix.
    EXPECT_EQ(roleHeaders.value("tav").toString(), "sess-9");
    EXPECT_EQ(roleHeaders.value("authorization").toString(), "tok-9");
    EXPECT_EQ(roleHeaders.value("tav-code").toString(), "TAV_TEACHING");
    EXPECT_EQ(env.requests(kRolePath).at(0).toObject().value("body").toString(), "{}");
}

TEST_F(KwoTeacherLoginTest, TimeOutShowsLoginFailed)
{
    // The answer comes after 3000 ms and the window waits only 200 ms, so the chain stops at its
    // first request.
    ASSERT_TRUE(env.addRoute(QJsonObject{
        {"method", "POST"}, {"path", kKeyPath}, {"delayMs", 3000}, {"json", QJsonObject{{"success", true}}}}));
    window->setHost(env.baseUrl(), env.baseUrl());
    window->setRequestTimeout(200);
    typeCredentials("a", "b");
    QTest::mouseClick(loginButton(), Qt::LeftButton);
    ASSERT_TRUE(waitError(QStringLiteral("登录失败")));
    EXPECT_TRUE(loginButton()->isEnabled());
    EXPECT_EQ(loginButton()->text(), QStringLiteral("登录"));
    EXPECT_FALSE(window->spinnerVisible());
    // What the user typed stays in place for another try.
    EXPECT_EQ(account()->text(), "a");
}

TEST_F(KwoTeacherLoginTest, RefusalShowsTheServiceMessage)
{
    ASSERT_TRUE(
        env.addRoute(QJsonObject{{"method", "POST"},
                                 {"path", kTeacherLoginPath},
                                 {"json", QJsonObject{{"success", false}, {"failMsg", QStringLiteral("密码错误")}}}}));
    window->setHost(env.baseUrl(), env.baseUrl());
    QSignalSpy done(window.data(), &KwoTeacherLogin::sgnlLoginDone);
    typeCredentials("a", "b");
    QTest::mouseClick(loginButton(), Qt::LeftButton);
    ASSERT_TRUE(waitError(QStringLiteral("密码错误")));
    EXPECT_EQ(error()->textFormat(), Qt::PlainText); // the service's text is never markup
    EXPECT_TRUE(loginButton()->isEnabled());
    // A refused login ends the chain: the role is not asked for and no result is emitted.
    EXPECT_EQ(env.requests(kRolePath).size(), 0);
    EXPECT_EQ(done.count(), 0);
}

TEST_F(KwoTeacherLoginTest, UnusableKeyStopsTheLoginWithoutPostingEmptyFields)
{
    const QString tooSmallForText = [] {
        TestKeyPair small(512);
        return small.publicKeyBase64();
    }();
    // The first cannot be read as a key at all. The second is a real key, but too small: its 64
    // bytes less 11 of padding leave 53, while the 60 typed characters and the 12 of @school.test
    // make 72.
    const QString badKeys[] = {QStringLiteral("not a key"), tooSmallForText};
    for (const QString &key : badKeys) {
        ASSERT_TRUE(env.addRoute(QJsonObject{
            {"method", "POST"}, {"path", kKeyPath}, {"json", QJsonObject{{"success", true}, {"data", key}}}}));
        window->setHost(env.baseUrl(), env.baseUrl());
        account()->clear();
        password()->clear();
        // 512-bit keys take at most 53 bytes; the account is longer.
        typeCredentials(QString(60, QLatin1Char('x')), "pw");
        // In the second round the label still shows the failure of the first and the button is
        // free, so waitError alone could pass without a new attempt. One more key request proves
        // that the click has started a chain.
        const int keyRequests = env.requests(kKeyPath).size();
        QTest::mouseClick(loginButton(), Qt::LeftButton);
        ASSERT_TRUE(testsupport::waitUntil([&] { return env.requests(kKeyPath).size() > keyRequests; }, 5000));
        ASSERT_TRUE(waitError(QStringLiteral("登录失败")));
        EXPECT_TRUE(loginButton()->isEnabled());
    }
    // Checked after both rounds: when encryption fails, nothing may be posted in place of the
    // encrypted fields.
    EXPECT_EQ(env.requests(kTeacherLoginPath).size(), 0);
}

TEST_F(KwoTeacherLoginTest, EmptyFieldsAreRefusedLocally)
{
    window->setHost(env.baseUrl(), env.baseUrl());
    QTest::mouseClick(loginButton(), Qt::LeftButton);
    // No waiting is needed here, because the refusal happens within the click and without the
    // network.
    EXPECT_TRUE(error()->isVisible());
    EXPECT_EQ(error()->text(), QStringLiteral("账号或密码不正确"));
    QTest::keyClicks(account(), "a");
    QTest::keyClick(account(), Qt::Key_Return); // password empty: only the focus moves
    EXPECT_EQ(env.requests(kKeyPath).size(), 0);
    EXPECT_TRUE(loginButton()->isEnabled());
}

TEST_F(KwoTeacherLoginTest, ReturnInThePasswordFieldLogsIn)
{
    window->setHost(env.baseUrl(), env.baseUrl());
    typeCredentials("a", "b");
    QTest::keyClick(password(), Qt::Key_Return);
    // Only the first request is awaited; TearDown may delete the window while the rest of the
    // chain is still under way.
    EXPECT_TRUE(testsupport::waitUntil([&] { return env.requests(kKeyPath).size() == 1; }, 5000));
}

TEST_F(KwoTeacherLoginTest, SecondReturnWhileALoginRunsStartsNoSecondChain)
{
    // The delay of 300 ms keeps the first chain waiting for its key while the next key presses
    // arrive.
    ASSERT_TRUE(env.addRoute(QJsonObject{{"method", "POST"},
                                         {"path", kKeyPath},
                                         {"delayMs", 300},
                                         {"json", QJsonObject{{"success", true}, {"data", keys.publicKeyBase64()}}}}));
    ASSERT_TRUE(env.addRoute(QJsonObject{
        {"method", "POST"},
        {"path", kTeacherLoginPath},
        {"json", QJsonObject{{"success", true}, {"data", QJsonObject{{"sessionId", "s"}, {"token", "t"}}}}}}));
    ASSERT_TRUE(env.addRoute(QJsonObject{
        {"method", "POST"}, {"path", kRolePath}, {"json", QJsonObject{{"success", true}, {"data", QJsonObject()}}}}));
    window->setHost(env.baseUrl(), env.baseUrl());
    QSignalSpy done(window.data(), &KwoTeacherLogin::sgnlLoginDone);
    typeCredentials("a", "b");
    QTest::keyClick(password(), Qt::Key_Return);
    QTest::keyClick(password(), Qt::Key_Return);
    // Key_Enter is the keypad's key and has its own code, so it needs the same protection as
    // Key_Return.
    QTest::keyClick(password(), Qt::Key_Enter);
    ASSERT_TRUE(testsupport::waitForSignal(done, 10000));
    // A second chain would have asked for the key at once, long before the
    // first chain ended.
    EXPECT_EQ(env.requests(kKeyPath).size(), 1);
    EXPECT_EQ(env.requests(kTeacherLoginPath).size(), 1);
    EXPECT_EQ(env.requests(kRolePath).size(), 1);
    EXPECT_EQ(done.count(), 1);
}

TEST_F(KwoTeacherLoginTest, VersionLabelAlwaysStartsWithCapitalV)
{
    EXPECT_EQ(child<QLabel>("lbVersion")->text(), "V2.0.0");
    // Only a leading small v is replaced by the capital. Any other text gets a V put in front, so
    // a capital V is doubled and an empty version shows V alone.
    const struct
    {
        const char *given;
        const char *shown;
    } cases[] = {{"3.1.0", "V3.1.0"}, {"v3.1.0", "V3.1.0"}, {"V3.1.0", "VV3.1.0"}, {"", "V"}};
    for (const auto &c : cases) {
        window->setVersion(c.given);
        EXPECT_EQ(child<QLabel>("lbVersion")->text(), QLatin1String(c.shown)) << c.given;
    }
}

TEST_F(KwoTeacherLoginTest, ClearButtonFollowsTheFocusAndPasswordCanBeShown)
{
    QPushButton *clear = child<QPushButton>("pbAccountClear");
    // The window's activation gives the account field the real focus, late
    // on a busy machine, and a focus-in then would show the button again
    // after the focus-out below: let it come, and move the focus away first.
    ASSERT_TRUE(testsupport::waitUntil([&] { return window->isActiveWindow(); }));
    password()->setFocus();
    ASSERT_TRUE(testsupport::waitUntil([&] { return clear->isHidden(); }));
    // Events sent straight to the field run its focus handling without moving the real focus, so
    // the result does not depend on the desktop.
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(account(), &in);
    EXPECT_FALSE(clear->isHidden());
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(account(), &out);
    // Hiding is delayed, so right after the focus-out the button is still there to be pressed.
    EXPECT_FALSE(clear->isHidden());
    EXPECT_TRUE(testsupport::waitUntil([&] { return clear->isHidden(); }));

    // A press on the clear button within the 50 ms keeps it.
    QApplication::sendEvent(account(), &in);
    QApplication::sendEvent(account(), &out);
    QTest::mousePress(clear, Qt::LeftButton);
    // Four times the delay of 50 ms, so a hide that was still pending would have happened by now.
    testsupport::processEventsFor(200);
    EXPECT_FALSE(clear->isHidden());
    QTest::mouseRelease(clear, Qt::LeftButton);

    QTest::keyClicks(account(), "abc");
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_TRUE(account()->text().isEmpty());

    EXPECT_EQ(password()->echoMode(), QLineEdit::Password);
    QTest::mouseClick(child<QPushButton>("pbPwdVisiable"), Qt::LeftButton);
    EXPECT_EQ(password()->echoMode(), QLineEdit::Normal);
    QTest::mouseClick(child<QPushButton>("pbPwdVisiable"), Qt::LeftButton);
    EXPECT_EQ(password()->echoMode(), QLineEdit::Password);
}

TEST_F(KwoTeacherLoginTest, WindowShowsItsTextsAndPictures)
{
    EXPECT_EQ(window->size(), QSize(420, 576));
    EXPECT_EQ(child<QLabel>("label_5")->text(), "@school.test");
    EXPECT_EQ(window->windowTitle(), child<QLabel>("lbTitle")->text());
    EXPECT_FALSE(error()->isVisible());
    // A QPixmap whose path is not in the resources is simply null, so a forgotten picture would
    // otherwise go unnoticed.
    for (const char *picture : {":/image/login/logo.png", ":/image/login/close.png", ":/image/login/warning.png",
                                ":/image/login/eyes_on.png", ":/image/login/eyes_off.png"})
        EXPECT_FALSE(QPixmap(QLatin1String(picture)).isNull()) << picture;
    // Busy state shows the spinner whether or not it can animate.
    window->setLoginEnabled(false);
    EXPECT_TRUE(window->spinnerVisible());
    window->setLoginEnabled(true);
    EXPECT_FALSE(window->spinnerVisible());
}

} // namespace
