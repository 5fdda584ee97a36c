/*
 * Exercises a login window that works with a texted code (load type 2, the mode it opens in) or a
 * password (load type 1), by typing and clicking on its widgets and reading its labels, buttons
 * and signals. Requests go to a simulated server that records them, and tests add routes where
 * they need a particular answer. Failures are shown in one of two labels, one for the number and
 * one for the code. Two things outlive a window: the reply timeout of the shared HTTP object,
 * which is reset after every test, and the countdown, which windows share.
 */
#include "login/HttpAPI.h"
#include "login/LoginMainWindow.h"
#include "LoginTestEnv.h"
#include "QStringPrinter.h"
#include "QtTestHelpers.h"
#include "UrlCatcher.h"
#include "WidgetLegibility.h"
#include "login/WeakPwdWarningDlg.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QFocusEvent>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

const char kWindowLoginPath[] = "/surrogates/passport/user/login";
const char kWindowCodePath[] = "/surrogates/validate/code/verificationCode";
const QString kPhoneError = QStringLiteral("请输入正确的手机号码!");
const QString kCodeError = QStringLiteral("验证码错误，请重试");

class LoginMainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override { window = makeWindow(); }
    // HttpAPI is one shared object, so a timeout shortened in one test would reach the next.
    // TearDown runs even when the test stopped at a failed assertion.
    void TearDown() override { kwologin::HttpAPI::instance()->setReplyTimeout(15000); }

    // Tests that run through a table of cases take a new window for each row, so that no text,
    // error or mode is left from the row before.
    static std::unique_ptr<LoginMainWindow> makeWindow()
    {
        auto w = std::make_unique<LoginMainWindow>();
        w->show();
        return w;
    }

    // Object names are matched letter by letter, so these follow the window's own spelling.
    QLineEdit *phone(LoginMainWindow *w = nullptr) const { return child<QLineEdit>(w, "le_phone_umber"); }
    // One field serves both modes: it takes the code in mode 2 and the password in mode 1.
    QLineEdit *second() const { return child<QLineEdit>(nullptr, "le_password_or_captcha"); }
    QPushButton *button(const char *name) const { return child<QPushButton>(nullptr, name); }
    QLabel *numberError(LoginMainWindow *w = nullptr) const { return child<QLabel>(w, "lb_error_number"); }
    QLabel *codeError() const { return child<QLabel>(nullptr, "lb_error_code"); }

    // Looks in w, or in the fixture's window when w is null. A missing name is reported and null
    // is returned, since ASSERT cannot be used in a function with a result.
    template <typename T>
    T *child(LoginMainWindow *w, const char *name) const
    {
        T *found = (w ? w : window.get())->findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Counts what the server has received, which tells a refusal made in the window from one made
    // by the server.
    int sent(const char *path) const { return env.requests(QLatin1String(path)).size(); }

    // Types a phone number, asks for a code and waits for the countdown.
    void requestCode(const QString &number)
    {
        QTest::keyClicks(phone(), number);
        QTest::mouseClick(button("btn_captcha"), Qt::LeftButton);
        // 60s is the first text of the countdown, so its tick must still be slow enough to be seen
        // here. A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(testsupport::waitUntil([&] { return button("btn_captcha")->text() == "60s"; }, 5000));
    }

    void switchToPassword()
    {
        // Meant for a window still in code mode, the mode in which a new one opens.
        QTest::mouseClick(button("btn_switch_password_or_captcha_load"), Qt::LeftButton);
        ASSERT_EQ(window->loadTypeValue(), 1);
    }

    // While a login runs the text is 登录中 with up to three dots, so an exact match with 登录 means
    // that the attempt is over.
    bool waitIdle()
    {
        return testsupport::waitUntil([&] { return button("btn_login")->text() == QStringLiteral("登录"); }, 5000);
    }

    LoginTestEnv env;
    // Declared after env and so destroyed before it: the simulated server is still there while the
    // window goes.
    std::unique_ptr<LoginMainWindow> window;
};

TEST_F(LoginMainWindowTest, StartsInCodeModeWithItsTexts)
{
    // The same numbers go to the server as loginType: 2 for a code, 1 for a password.
    EXPECT_EQ(window->loadTypeValue(), 2);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("登录"));
    EXPECT_EQ(window->size(), QSize(370, 540));
    // A frameless, translucent window, whatever order it was made in.
    EXPECT_EQ(window->windowFlags(), Qt::WindowFlags(Qt::FramelessWindowHint | Qt::Window));
    EXPECT_TRUE(window->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(button("btn_captcha")->text(), QStringLiteral("获取验证码"));
    EXPECT_FALSE(button("btn_captcha")->isEnabled());
    EXPECT_FALSE(button("btn_login")->isEnabled());
    EXPECT_EQ(second()->placeholderText(), QStringLiteral("请输入验证码"));
    EXPECT_EQ(phone()->placeholderText(), QStringLiteral("请输入手机号"));
    // The keyboard is in the number field.
    EXPECT_EQ(window->focusWidget(), phone());

    switchToPassword();
    // The field that takes the code now hides what is typed, and the button that asks for a code
    // disappears with its mode.
    EXPECT_EQ(second()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(button("btn_captcha")->isHidden());
    EXPECT_EQ(button("btn_switch_password_or_captcha_load")->text(), QStringLiteral("验证码登录"));
    EXPECT_EQ(phone()->placeholderText(), QStringLiteral("请输入账号"));
}

TEST_F(LoginMainWindowTest, PhoneNumberIsCheckedWhileTyped)
{
    // Field is the text left after typing, error tells whether the phone error shows, and
    // codeButton whether a code can be asked for. 13 shows no error although it is incomplete,
    // because it can still grow into a valid number; only the missing digits keep the button off.
    // In the last row 12 characters are cut to 11, and what is left still starts with 0 and is
    // refused.
    const struct
    {
        const char *typed;
        const char *field;
        bool error;
        bool codeButton;
    } cases[] = {
        {"2", "2", true, false},
        {"12", "12", true, false},
        {"13", "13", false, false},
        {"138a", "138a", true, false},
        {"13800000000", "13800000000", false, true},
        {"1380000000012", "13800000000", false, true}, // more than 11: the first 11 stay
        {"013800000000", "01380000000", true, false},  // a leading 0 never passes
    };
    for (const auto &c : cases) {
        auto w = makeWindow();
        QTest::keyClicks(phone(w.get()), QString::fromLatin1(c.typed));
        EXPECT_EQ(phone(w.get())->text(), QString::fromLatin1(c.field)) << c.typed;
        EXPECT_EQ(numberError(w.get())->text(), c.error ? kPhoneError : QString()) << c.typed;
        EXPECT_EQ(w->findChild<QPushButton *>("btn_captcha")->isEnabled(), c.codeButton) << c.typed;
    }
}

TEST_F(LoginMainWindowTest, LeavingAShortNumberAsksForElevenDigits)
{
    // A valid beginning, so typing it raises no error; the length is judged only when the field
    // loses the focus.
    QTest::keyClicks(phone(), "138");
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(phone(), &in);
    EXPECT_TRUE(numberError()->text().isEmpty());
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(phone(), &out);
    EXPECT_EQ(numberError()->text(), QStringLiteral("手机号由11位数字组成"));
}

TEST_F(LoginMainWindowTest, DefaultUserFillsOnlyAValidMobileNumber)
{
    // The name has to be a mobile number as it stands. A country code or a leading 0 is not
    // stripped to make it fit, and the field stays empty.
    const struct
    {
        const char *name;
        const char *field;
    } cases[] = {{"13812345678", "13812345678"}, {"+8613812345678", ""}, {"013812345678", ""}, {"Lily", ""}};
    for (const auto &c : cases) {
        auto w = makeWindow();
        w->setDefaultUserMsg(QString::fromLatin1(c.name), QPixmap());
        EXPECT_EQ(phone(w.get())->text(), QString::fromLatin1(c.field)) << c.name;
    }
    auto w = makeWindow();
    w->setDefaultUserMsg("13812345678", QPixmap());
    // Filling the field from the program runs the same check as typing, so the code button is
    // enabled without a key press.
    EXPECT_TRUE(w->findChild<QPushButton *>("btn_captcha")->isEnabled());
}

TEST(LoginMainWindowRules, WeakPasswords)
{
    // The two strong rows have eight characters with both Latin letters and digits. a1b2c3d has
    // both but only seven characters; the last row has eight characters and digits, but Chinese
    // characters do not count as letters.
    const struct
    {
        const char *password;
        bool weak;
    } cases[] = {{"abc12345", false}, {"ABCDEFG1", false}, {"12345678", true},      {"abcdefgh", true},
                 {"a1b2c3d", true},   {"", true},          {"密码密码密码12", true}};
    for (const auto &c : cases)
        EXPECT_EQ(LoginMainWindow::isWeakPassword(QString::fromUtf8(c.password)), c.weak) << c.password;
    // A valid number has 11 digits. The second one here fails on its second digit, the third
    // because it has only 10 digits.
    EXPECT_TRUE(LoginMainWindow::isValidPhone("19912345678"));
    EXPECT_FALSE(LoginMainWindow::isValidPhone("12912345678"));
    EXPECT_FALSE(LoginMainWindow::isValidPhone("1991234567"));
}

TEST_F(LoginMainWindowTest, CodeLoginRunsTheCountdownAndEmitsTheResult)
{
    ASSERT_TRUE(env.sim().ok());
    QSignalSpy logins(window.get(), &LoginMainWindow::signal_login);

    requestCode("13800000000");
    // Shortened only now, because at 20 ms a step the 60s text that requestCode waits for could be
    // gone before it is seen. The whole countdown then takes a little over a second.
    window->setCountdownInterval(20);
    const QJsonObject codeRequest = env.requests(kWindowCodePath).at(0).toObject();
    // The number travels in the query of the address and not in the body.
    EXPECT_EQ(codeRequest.value("query").toObject().value("telephone").toString(), "13800000000");
    EXPECT_FALSE(button("btn_captcha")->isEnabled());

    // Editing the number during the countdown does not enable the button.
    QTest::keyClick(phone(), Qt::Key_Backspace);
    QTest::keyClicks(phone(), "0");
    // Backspace and 0 have restored the valid 13800000000, so only the running countdown can be
    // keeping the button off.
    EXPECT_FALSE(button("btn_captcha")->isEnabled());

    // Every step's text, read right after the window's own tick handler.
    QStringList seen{button("btn_captcha")->text()};
    auto *timer = window->findChild<QTimer *>(QStringLiteral("countdownTimer"));
    ASSERT_NE(timer, nullptr);
    // Slots run in the order in which they were connected, so this one reads the text that the
    // window has just set. Polling could miss steps that last only 20 ms.
    QObject::connect(timer, &QTimer::timeout, window.get(), [&] { seen << button("btn_captcha")->text(); });
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return button("btn_captcha")->text() == QStringLiteral("重新获取"); }, 30000));
    EXPECT_TRUE(seen.contains("59s"));
    EXPECT_TRUE(seen.contains("1s"));
    // The step after 1s is already 重新获取; zero is never shown.
    EXPECT_FALSE(seen.contains("0s"));
    EXPECT_TRUE(button("btn_captcha")->isEnabled());

    QTest::keyClicks(second(), "123456");
    QTest::mouseClick(button("btn_login"), Qt::LeftButton);
    EXPECT_EQ(button("btn_login")->text(), QStringLiteral("登录中"));
    ASSERT_TRUE(testsupport::waitForSignal(logins, 5000));

    const QJsonObject result = logins.at(0).at(0).toJsonObject();
    // This id is larger than 2^53, so it would lose its last digits if it passed through a double,
    // as JSON numbers often do. It has to arrive as the exact string.
    EXPECT_EQ(result.value("ry_id").toString(), "1234567890123456789");
    EXPECT_EQ(result.value("user_id").toString(), "10086");
    EXPECT_EQ(result.value("token").toString(), "demo-kwo-proof");
    EXPECT_EQ(result.value("refreshToken").toString(), "demo-refresh-token");
    EXPECT_EQ(result.value("phone_number").toString(), "13800000000");

    const QJsonObject body = env.lastBody(kWindowLoginPath);
    // The body is compared whole, so an additional field fails as well as a missing one.
    EXPECT_EQ(body, (QJsonObject{{"loginType", 2},
                                 {"validateCode", "123456"},
                                 {"loginSystem", "ptkwozxswin"},
                                 {"username", "13800000000"}}));
    // The window closes itself after a login, possibly a little later than the signal, hence the
    // wait.
    EXPECT_TRUE(testsupport::waitUntil([&] { return window->isHidden(); }, 3000));
}

TEST_F(LoginMainWindowTest, CodeIsCheckedLocallyBeforeAnyRequest)
{
    ASSERT_TRUE(env.sim().ok());
    QDateTime clock = QDateTime::currentDateTime();
    // The window reads its time through this function, so assigning to clock moves its time
    // without any waiting.
    window->setClock([&] { return clock; });

    // No code sent yet.
    QTest::keyClicks(phone(), "13800000000");
    QTest::keyClicks(second(), "123456");
    QTest::mouseClick(button("btn_login"), Qt::LeftButton);
    // Six digits are typed, but no code was asked for, so there is nothing the input could match.
    EXPECT_EQ(codeError()->text(), kCodeError);

    // requestCode types after the text already present, so the number has to be cleared first.
    second()->clear();
    phone()->clear();
    requestCode("13800000000");
    // Times are counted from the window's own clock at the request, which
    // stands still here: a slow machine must not age the code.
    const QDateTime issued = clock;
    // Codes of five and seven digits are refused for their length. The six-digit code is refused
    // for its time: 301 seconds after the request it is too old, and at -5 seconds the clock
    // stands before the request.
    const struct
    {
        const char *code;
        int secondsLater;
    } refused[] = {{"12345", 0}, {"1234567", 0}, {"123456", 301}, {"123456", -5}};
    for (const auto &r : refused) {
        clock = issued.addSecs(r.secondsLater);
        // Each row expects the same text, so without clearing it the error of the row before would
        // satisfy the check.
        codeError()->clear();
        second()->clear();
        QTest::keyClicks(second(), QString::fromLatin1(r.code));
        QTest::mouseClick(button("btn_login"), Qt::LeftButton);
        EXPECT_EQ(codeError()->text(), kCodeError) << r.code << " " << r.secondsLater;
    }
    // None of the refusals above reached the server.
    EXPECT_EQ(sent(kWindowLoginPath), 0);
}

TEST_F(LoginMainWindowTest, CodeRequestFailuresShowTheirTexts)
{
    ASSERT_TRUE(env.sim().ok());
    // Each of the two routes answers once and is then used up, so two clicks meet two different
    // failures.
    ASSERT_TRUE(env.addRoute(QJsonObject{{"method", "POST"},
                                         {"path", kWindowCodePath},
                                         {"times", 1},
                                         {"json", QJsonObject{{"status", 0}, {"errorCode", 1001}}}}));
    ASSERT_TRUE(env.addRoute(QJsonObject{{"method", "POST"}, {"path", kWindowCodePath}, {"times", 1}, {"body", "x"}}));
    QTest::keyClicks(phone(), "13800000000");

    // Routes answer newest first: the unreadable reply, then 1001.
    QTest::mouseClick(button("btn_captcha"), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !codeError()->text().isEmpty(); }, 5000));
    EXPECT_EQ(codeError()->text(), QStringLiteral("短信发送失败，请重试"));
    // A failed request starts no countdown: the button offers another try at once.
    EXPECT_EQ(button("btn_captcha")->text(), QStringLiteral("重新获取"));
    ASSERT_TRUE(button("btn_captcha")->isEnabled());

    QTest::mouseClick(button("btn_captcha"), Qt::LeftButton);
    // This failure concerns the number, so it appears in the number's label and not in the code's.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return numberError()->text() == QStringLiteral("手机号未注册，请前往APP注册。"); }, 5000));
    EXPECT_TRUE(button("btn_captcha")->isEnabled());
}

TEST_F(LoginMainWindowTest, StrongPasswordLoginCompletes)
{
    ASSERT_TRUE(env.sim().ok());
    QSignalSpy logins(window.get(), &LoginMainWindow::signal_login);
    switchToPassword();
    QTest::keyClicks(phone(), "13800000000");
    // Eight characters with letters and digits pass the weakness rule, so the login is free to
    // complete.
    QTest::keyClicks(second(), "abc12345");
    QTest::mouseClick(button("btn_login"), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitForSignal(logins, 5000));
    // The password leaves as 32 hexadecimal digits and not as it was typed.
    EXPECT_EQ(env.lastBody(kWindowLoginPath), (QJsonObject{{"loginType", 1},
                                                           {"password", "d68e90776b7859116da6eb9f673192b2"},
                                                           {"loginSystem", "ptkwozxswin"},
                                                           {"username", "13800000000"}}));
    EXPECT_TRUE(window->weakPasswordDialog()->isHidden());
}

TEST_F(LoginMainWindowTest, WeakPasswordOpensTheDialogInsteadOfLoggingIn)
{
    ASSERT_TRUE(env.sim().ok());
    // Takes the addresses the window opens, so that the test can read them from its list.
    UrlCatcher browser;
    QSignalSpy logins(window.get(), &LoginMainWindow::signal_login);
    switchToPassword();
    QTest::keyClicks(phone(), "13800000000");
    // Digits alone make a weak password, even with eight characters.
    QTest::keyClicks(second(), "12345678");
    QTest::mouseClick(button("btn_login"), Qt::LeftButton);

    WeakPwdWarningDlg *dialog = window->weakPasswordDialog();
    ASSERT_TRUE(testsupport::waitUntil([&] { return dialog->isVisible(); }, 5000));
    EXPECT_EQ(dialog->userName(), "13800000000");
    // A weak password holds the login back: nothing is emitted and the window stays open behind
    // the dialog.
    EXPECT_EQ(logins.count(), 0);
    EXPECT_TRUE(window->isVisible());

    QTest::mouseClick(dialog->findChild<QPushButton *>("btn_reset_pwd"), Qt::LeftButton);
    EXPECT_TRUE(dialog->isHidden());
    ASSERT_EQ(browser.urls.size(), 1);
    // The number given to the dialog comes back as the username in the address.
    EXPECT_EQ(browser.urls.at(0),
              "https://account.school.test/forget-password.html#/resetpassword?username=13800000000&source="
              "http://web.school.test");

    // A second weak login reuses the dialog with the new number; "返回" opens nothing.
    phone()->clear();
    // Only the number is typed again; the password field still holds the weak password from the
    // first attempt.
    QTest::keyClicks(phone(), "13900000000");
    QTest::mouseClick(button("btn_login"), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return dialog->isVisible(); }, 5000));
    EXPECT_EQ(window->weakPasswordDialog(), dialog);
    EXPECT_EQ(dialog->userName(), "13900000000");
    QTest::mouseClick(dialog->findChild<QPushButton *>("btn_return"), Qt::LeftButton);
    EXPECT_TRUE(dialog->isHidden());
    // Still the one address from the reset button.
    EXPECT_EQ(browser.urls.size(), 1);
    EXPECT_EQ(logins.count(), 0);
}

TEST_F(LoginMainWindowTest, FailedLoginsShowTheirTextAndFreeTheButton)
{
    ASSERT_TRUE(env.sim().ok());
    // Mode is the load type, route the answer without its method and path, label which of the two
    // labels must speak, and text what it says. Error 2001 has its own text and label in each
    // mode, while 1016 and 1002 show the server's message. An empty reply or one without login
    // data counts as a refusal. An HTTP error status is a network error whatever its body says,
    // even when the body holds error 2001.
    const struct
    {
        int mode;
        QJsonObject route;
        const char *label;
        QString text;
    } cases[] = {
        {1,
         {{"json", QJsonObject{{"status", 0}, {"errorCode", 2001}, {"errorMessage", "x"}}}},
         "number",
         QStringLiteral("账户或密码错误，请重新输入")},
        {2, {{"json", QJsonObject{{"status", 0}, {"errorCode", 2001}, {"errorMessage", "x"}}}}, "code", kCodeError},
        {1,
         {{"json", QJsonObject{{"status", 0}, {"errorCode", 1016}, {"errorMessage", QStringLiteral("已在别处登录")}}}},
         "number",
         QStringLiteral("已在别处登录")},
        // The server's message is shown as text, never as markup.
        {1,
         {{"json", QJsonObject{{"status", 0},
                               {"errorCode", 1002},
                               {"errorMessage", QStringLiteral("<h1 style=\"color:red\">已在别处登录</h1>")}}}},
         "number",
         QStringLiteral("<h1 style=\"color:red\">已在别处登录</h1>")},
        {1, {{"body", ""}}, "number", QStringLiteral("账户或密码错误，请重新输入")}, // empty reply
        {1,
         {{"json", QJsonObject{{"status", 1}, {"body", QJsonObject{{"businessUserId", QJsonArray{"u"}}}}}}},
         "number",
         QStringLiteral("账户或密码错误，请重新输入")}, // no token, no ryId
        {1, {{"status", 503}, {"body", ""}}, "number", QStringLiteral("抱歉，网络错误，请重试哦")},
        // A gateway's error page is a network error, in either mode: never
        // a refused password or code.
        {1,
         {{"status", 502}, {"body", "<html><body><h1>502 Bad Gateway</h1></body></html>"}},
         "number",
         QStringLiteral("抱歉，网络错误，请重试哦")},
        {2,
         {{"status", 502}, {"body", "<html><body><h1>502 Bad Gateway</h1></body></html>"}},
         "number",
         QStringLiteral("抱歉，网络错误，请重试哦")},
        {1,
         {{"status", 500}, {"json", QJsonObject{{"status", 0}, {"errorCode", 2001}}}},
         "number",
         QStringLiteral("抱歉，网络错误，请重试哦")},
    };
    for (const auto &c : cases) {
        // The spy and the label lookups below go to this window, so it has to be replaced before
        // either is made.
        window = makeWindow();
        QJsonObject route = c.route;
        route.insert("method", "POST");
        route.insert("path", kWindowLoginPath);
        // Routes from earlier rows stay in place, but the newest one answers first.
        ASSERT_TRUE(env.addRoute(route));
        QSignalSpy logins(window.get(), &LoginMainWindow::signal_login);
        if (c.mode == 1) {
            switchToPassword();
            QTest::keyClicks(phone(), "13800000000");
        } else {
            // A code is sent; its countdown (shared by all windows) runs out
            // quickly so that it does not reach the next case.
            window->setCountdownInterval(1);
            QTest::keyClicks(phone(), "13800000000");
            QTest::mouseClick(button("btn_captcha"), Qt::LeftButton);
            // requestCode does not fit here: with a tick of 1 ms its 60s text could pass unseen.
            // The end of the countdown is awaited instead, and the code sent before it can still
            // be used for the login.
            ASSERT_TRUE(testsupport::waitUntil(
                [&] { return button("btn_captcha")->text() == QStringLiteral("重新获取"); }, 20000));
        }
        // A strong password and a six-digit code pass the window's own checks, so the outcome
        // depends on the server's answer alone.
        QTest::keyClicks(second(), c.mode == 1 ? "abc12345" : "123456");
        QTest::mouseClick(button("btn_login"), Qt::LeftButton);
        QLabel *label = std::string(c.label) == "number" ? numberError() : codeError();
        ASSERT_TRUE(testsupport::waitUntil([&] { return label->text() == c.text; }, 5000)) << c.text.toStdString();
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_TRUE(waitIdle());
        // Nothing said after it takes its place or stands beside it.
        testsupport::processEventsFor(200);
        EXPECT_EQ(label->text(), c.text);
        EXPECT_EQ((label == numberError() ? codeError() : numberError())->text(), QString());
        EXPECT_TRUE(button("btn_login")->isEnabled());
        EXPECT_EQ(logins.count(), 0);
        // The input is kept, so the user can correct it or simply try again.
        EXPECT_EQ(second()->text(), c.mode == 1 ? "abc12345" : "123456");
    }
}

TEST_F(LoginMainWindowTest, UnreachableAndSlowServersAreNetworkErrors)
{
    ASSERT_TRUE(env.sim().ok());
    switchToPassword();
    QTest::keyClicks(phone(), "13800000000");
    QTest::keyClicks(second(), "abc12345");

    kwologin::HttpAPI::instance()->setReplyTimeout(200);
    // The answer takes 3000 ms against a timeout of 200 ms. The route serves one request only.
    ASSERT_TRUE(env.addRoute(QJsonObject{{"method", "POST"},
                                         {"path", kWindowLoginPath},
                                         {"delayMs", 3000},
                                         {"times", 1},
                                         {"json", QJsonObject{{"status", 1}}}}));
    QTest::mouseClick(button("btn_login"), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return numberError()->text() == QStringLiteral("抱歉，网络错误，请重试哦"); }, 5000));
    EXPECT_TRUE(waitIdle());

    // Both halves expect the same text; left in place, it would satisfy the second wait before the
    // second attempt had failed.
    numberError()->clear();
    // From here on nothing listens at the address, so the attempt fails on the connection and not
    // on a late answer.
    env.sim().stop();
    QTest::mouseClick(button("btn_login"), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return numberError()->text() == QStringLiteral("抱歉，网络错误，请重试哦"); }, 5000));
    EXPECT_TRUE(waitIdle());
    EXPECT_TRUE(button("btn_login")->isEnabled());
}

TEST_F(LoginMainWindowTest, HeldEnterStartsOneAttempt)
{
    ASSERT_TRUE(env.sim().ok());
    // The delay keeps the first attempt open while the other key presses arrive.
    ASSERT_TRUE(env.addRoute(QJsonObject{{"method", "POST"},
                                         {"path", kWindowLoginPath},
                                         {"delayMs", 500},
                                         {"json", QJsonObject{{"status", 0}, {"errorCode", 2001}}}}));
    switchToPassword();
    QTest::keyClicks(phone(), "13800000000");
    QTest::keyClicks(second(), "abc12345");
    // The keys go to the window itself and not to a field, as Enter is handled there. Five in
    // quick succession stand for a key held down.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_TRUE(waitIdle());
    EXPECT_EQ(sent(kWindowLoginPath), 1);
    EXPECT_TRUE(window->isVisible()); // Escape-like closing does not happen either
}

TEST_F(LoginMainWindowTest, EnterDuringAPendingLoginStartsNoSecondOne)
{
    ASSERT_TRUE(env.sim().ok());
    ASSERT_TRUE(env.addRoute(QJsonObject{{"method", "POST"},
                                         {"path", kWindowLoginPath},
                                         {"delayMs", 1500},
                                         {"json", QJsonObject{{"status", 1},
                                                              {"body", QJsonObject{{"kwoProof", "p"},
                                                                                   {"businessUserId", QJsonArray{"u"}},
                                                                                   {"ryId", 1234567}}}}}}));
    QSignalSpy logins(window.get(), &LoginMainWindow::signal_login);
    switchToPassword();
    QTest::keyClicks(phone(), "13800000000");
    QTest::keyClicks(second(), "abc12345");
    QTest::keyClick(window.get(), Qt::Key_Return);
    // Once the server has the request, the first login is certain to be under way.
    ASSERT_TRUE(testsupport::waitUntil([&] { return sent(kWindowLoginPath) == 1; }, 5000));
    // Enter is taken again (its pause is over) while the first login waits.
    ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "onPressKeyEnterDelay"));
    // This press gets past the pause after Enter, so only the running login can hold it back.
    // Without the call above, the pause alone would let the test pass.
    QTest::keyClick(window.get(), Qt::Key_Return);
    ASSERT_TRUE(testsupport::waitForSignal(logins, 10000));
    // Longer than the 1500 ms the route takes, so the result of a second login would have arrived
    // by now.
    testsupport::processEventsFor(2000);
    EXPECT_EQ(sent(kWindowLoginPath), 1);
    EXPECT_EQ(logins.count(), 1);
}

TEST_F(LoginMainWindowTest, LoggingInAnimatesTheButton)
{
    // Sets the busy state directly, so the animation can be watched without a request.
    window->setBtnLoginState(true);
    EXPECT_FALSE(button("btn_login")->isEnabled());
    QStringList texts;
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            const QString t = button("btn_login")->text();
            // The poll meets the same text many times, so only changes are recorded. Five entries
            // cover the four steps, from no dot to three, and the return to the first.
            if (texts.isEmpty() || texts.last() != t)
                texts << t;
            return texts.size() >= 5;
        },
        5000));
    EXPECT_EQ(texts.mid(0, 5),
              (QStringList{QStringLiteral("登录中"), QStringLiteral("登录中."), QStringLiteral("登录中.."),
                           QStringLiteral("登录中..."), QStringLiteral("登录中")}));
    window->setBtnLoginState(false);
    EXPECT_EQ(button("btn_login")->text(), QStringLiteral("登录"));
    // Leaving the busy state enables the button whatever the fields hold; here both are empty.
    EXPECT_TRUE(button("btn_login")->isEnabled());
}

TEST_F(LoginMainWindowTest, AgreementLinksOpenTheWebPages)
{
    UrlCatcher browser;
    QTest::mouseClick(button("link_btn_notes_1"), Qt::LeftButton);
    QTest::mouseClick(button("link_btn_notes_2"), Qt::LeftButton);
    QTest::mouseClick(button("link_btn_notes"), Qt::LeftButton);
    // Three clicks but two addresses: link_btn_notes is plain text in the form of a button and
    // opens nothing.
    EXPECT_EQ(browser.urls,
              (QStringList{"http://web.school.test/compact_index", "http://web.school.test/compact_privacy"}));
}

// The line under the card that the student agrees to by logging in, and
// its two links, read on the card's white: dark enough for small type, and
// large enough to be read.
TEST_F(LoginMainWindowTest, TheAgreementLineReads)
{
    // Lets pending layout and paint events run, so that the picture shows the finished window.
    QApplication::processEvents();
    const QImage shot = window->grab().toImage();
    const QStringList faults = testsupport::legibilityFaults(window.get(), shot, 4.5);
    for (const char *name : {"link_btn_notes", "link_btn_notes_1", "link_btn_notes_2"}) {
        QPushButton *line = button(name);
        ASSERT_NE(line, nullptr);
        // A fault starts with the widget's text in quotes, so this picks out the faults of these
        // three lines and leaves those of other widgets aside.
        for (const QString &fault : faults)
            EXPECT_FALSE(fault.startsWith('"' + line->text())) << fault.toStdString();
        // QFontInfo tells the size of the font actually used, which may differ from the one asked
        // for.
        EXPECT_GE(QFontInfo(line->font()).pixelSize(), 12) << name;
    }
}

TEST_F(LoginMainWindowTest, BusinessNameChoosesTheBackground)
{
    // A missing and an empty name both give the standard picture. So does didir, which shows that
    // a part of the name is not enough.
    const struct
    {
        QVariant name;
        const char *image;
    } cases[] = {{QVariant(), ":/image/background.png"},
                 {QString(), ":/image/background.png"},
                 {QStringLiteral("KwoDidirPlus"), ":/image/background_nordia.png"},
                 {QStringLiteral("didir"), ":/image/background.png"}};
    for (const auto &c : cases) {
        // Has to be set before the window is made, because the window chooses its picture while it
        // is being set up.
        qApp->setProperty("businessName", c.name);
        auto w = makeWindow();
        EXPECT_TRUE(w->findChild<QWidget *>("main_widget")->styleSheet().contains(QLatin1String(c.image))) << c.image;
    }
    // The application object is shared by all tests; setting an invalid QVariant removes the
    // property again.
    qApp->setProperty("businessName", QVariant());
    // A style sheet may name a picture that does not exist, so the check above does not prove that
    // this one can be loaded.
    EXPECT_FALSE(QPixmap(":/image/background_nordia.png").isNull());
    EXPECT_FALSE(QPixmap(":/image/close.png").isNull());
}

// The card is drawn with its picture: the header band along its top (the
// picture's upper part, a gradient with the logo circle) shows in the
// window's picture where the card lies, as the picture scaled to the card.
TEST_F(LoginMainWindowTest, TheCardShowsItsHeaderPicture)
{
    QApplication::processEvents();
    auto *card = window->findChild<QWidget *>("main_widget");
    ASSERT_NE(card, nullptr);
    const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QString shots = QString::fromUtf8(KWO_LOGIN_SCREENSHOTS);
    QDir().mkpath(shots);
    // Saved before the comparison, so the picture is there to look at when the comparison fails.
    EXPECT_TRUE(shot.save(shots + "/loginWindow.png"));
    // Stretched to the card without keeping its proportions, and brought to the same pixel format
    // as the shot, so that pixels can be compared one by one.
    const QImage picture = QImage(":/image/background.png")
                               .scaled(card->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                               .convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(picture.isNull());
    // The header: the upper third of the card, less the close button's
    // corner; compared on a grid of points.
    const QPoint origin = card->mapTo(window.get(), QPoint(0, 0));
    int points = 0;
    int alike = 0;
    // Every tenth pixel in both directions is enough. The top 30 rows and the right 40 columns are
    // left out.
    for (int y = 30; y < card->height() / 3; y += 10) {
        for (int x = 10; x < card->width() - 40; x += 10) {
            // The shot is in window coordinates and the picture in card coordinates, hence the
            // offset.
            const QRgb seen = shot.pixel(origin + QPoint(x, y));
            const QRgb meant = picture.pixel(x, y);
            ++points;
            // Smooth scaling may differ a little between the two, so each colour channel may be
            // off by up to 24: 100 against 124 still counts as alike, 100 against 125 does not.
            if (qAbs(qRed(seen) - qRed(meant)) <= 24 && qAbs(qGreen(seen) - qGreen(meant)) <= 24
                && qAbs(qBlue(seen) - qBlue(meant)) <= 24)
                ++alike;
        }
    }
    // Guards the ratio below: with a card of no size the loops would not run, and 0 of 0 points
    // would pass.
    ASSERT_GT(points, 100);
    // Nine tenths in whole numbers: of 500 points, 450 are just enough, since 450 * 10 equals 500
    // * 9.
    EXPECT_GE(alike * 10, points * 9) << alike << " of " << points << " header points show the picture";
}

} // namespace
