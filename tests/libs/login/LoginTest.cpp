/*
 * Drives Login through the real student and teacher windows and checks what comes back through its
 * signals. Tests find the windows among the application's top-level widgets and work their
 * controls by object name. Choosing a type creates the window, so SetAppType has to come before
 * Show, Move or preset user data can have an effect. The fixture's environment points the login
 * hosts at a simulated server, which answers the sign-in requests.
 */
#include "login/KwoTeacherLogin.h"
#include "LogCapture.h"
#include "login/LoginMainWindow.h"
#include "LoginTestEnv.h"
#include "QStringPrinter.h"
#include "QtTestHelpers.h"
#include "TestKeyPair.h"

#include <login/Login.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using testsupport::LogCapture;

namespace {

// The dots the library hands to its Dotbook. The test program's folder has no
// whitelist, so Dotbook refuses every dot and names it in the debug log.
int dotsNamed(const LogCapture &log, const char *id)
{
    // Counts captured lines that contain the whole message, id included. The wording has to match
    // Dotbook's text exactly; if that text changes, the count drops to 0, and an expectation of 0
    // would still pass.
    return log.lines().filter(QStringLiteral("Dot: %1 is not useful.").arg(QLatin1String(id))).size();
}

// Hidden windows are found too, so the size tells how many windows exist, not how many are shown.
// Qt promises no order for the list, so first() is only meaningful when a single match is
// expected.
template <typename T>
QList<T *> topLevel()
{
    QList<T *> found;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *t = qobject_cast<T *>(w))
            found << t;
    }
    return found;
}

// Windows made by Login live until the process ends; each test removes its
// own so that later tests count from zero.
class LoginTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The list is a copy, so deleting the windows does not disturb the loop over it. TearDown
        // runs before env is destroyed, so the windows go while the simulated server still exists.
        qDeleteAll(topLevel<LoginMainWindow>());
        qDeleteAll(topLevel<KwoTeacherLogin>());
    }
    LoginTestEnv env;
};

TEST_F(LoginTest, ShowBeforeAnyTypeDoesNothing)
{
    Login login;
    login.Show();
    login.Hide();
    login.Move(QPoint(5, 5));
    login.SetAppType(5); // stored, but no window belongs to it
    login.Show();
    EXPECT_TRUE(topLevel<LoginMainWindow>().isEmpty());
    EXPECT_TRUE(topLevel<KwoTeacherLogin>().isEmpty());
}

TEST_F(LoginTest, StudentTypeMakesOneWindowThatShowHideAndMoveDrive)
{
    Login login;
    login.SetAppType(1);
    // The number 1 and Login::Student must mean the same type, and choosing it twice must reuse
    // the window.
    login.SetAppType(Login::Student, QString(), QStringLiteral("学生登录"));
    ASSERT_EQ(topLevel<LoginMainWindow>().size(), 1);
    LoginMainWindow *w = topLevel<LoginMainWindow>().first();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("登录")); // a title only applies when the window is made

    login.Show();
    EXPECT_TRUE(w->isVisible());
    login.Move(QPoint(40, 60));
    EXPECT_EQ(w->pos(), QPoint(40, 60));
    login.Hide();
    EXPECT_TRUE(w->isHidden());

    login.SetDefaultUserMsg(QStringLiteral("13812345678"), QPixmap());
    EXPECT_EQ(w->findChild<QLineEdit *>("le_phone_umber")->text(), "13812345678");

    // The teacher form of the call does nothing for the student type.
    login.SetAppType(0);
    // A teacher window has to exist here, or there would be no account field to prove untouched.
    // After the switch back to type 1, the current type decides whether the call acts, not which
    // windows exist.
    ASSERT_EQ(topLevel<KwoTeacherLogin>().size(), 1);
    login.SetAppType(1);
    login.SetDefaultUserMsg(QStringLiteral("teacher"), QStringLiteral("pw"));
    EXPECT_TRUE(topLevel<KwoTeacherLogin>().first()->findChild<QLineEdit *>("leAccount")->text().isEmpty());
    EXPECT_EQ(topLevel<LoginMainWindow>().size(), 1);
}

TEST_F(LoginTest, ShowAndLoginAttemptsRecordTheirDots)
{
    Login login;
    LogCapture log;
    login.SetAppType(1);
    login.Show();
    login.Show();
    LoginMainWindow *w = topLevel<LoginMainWindow>().first();
    QTest::mouseClick(w->findChild<QPushButton *>("btn_login"), Qt::LeftButton); // disabled: no attempt
    QTest::keyClick(w, Qt::Key_Return);
    w->findChild<QPushButton *>("btn_captcha")->click();
    login.SetAppType(0);
    login.Show();

    // Two dots come from the two student Show calls; showing the teacher window adds none under
    // this id. The single login dot comes from the Return key, as the click on the disabled button
    // counts for nothing.
    EXPECT_EQ(dotsNamed(log, "KWOZXJSDZXZB_38"), 2);
    EXPECT_EQ(dotsNamed(log, "KWOZXJSDZXZB_39"), 1);
    EXPECT_EQ(dotsNamed(log, "KWOZXJSDZXZB_40"), 0); // the code button is disabled without a number
}

TEST_F(LoginTest, StudentResultReachesTheSignal)
{
    ASSERT_TRUE(env.sim().ok());
    Login login;
    login.SetAppType(1);
    login.Show();
    // The spy has to be connected before the click, or an early result would be missed. Asserting
    // the wait first also keeps at(0) from reading an empty list.
    QSignalSpy results(&login, &Login::signal_login_result);
    LoginMainWindow *w = topLevel<LoginMainWindow>().first();
    QTest::mouseClick(w->findChild<QPushButton *>("btn_switch_password_or_captcha_load"), Qt::LeftButton);
    QTest::keyClicks(w->findChild<QLineEdit *>("le_phone_umber"), "13800000000");
    QTest::keyClicks(w->findChild<QLineEdit *>("le_password_or_captcha"), "abc12345");
    QTest::mouseClick(w->findChild<QPushButton *>("btn_login"), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitForSignal(results, 5000));
    const QJsonObject result = results.at(0).at(0).toJsonObject();
    // The id must arrive as a JSON string: toString() gives an empty string for a number, and a
    // double cannot hold all 19 digits exactly.
    EXPECT_EQ(result.value("ry_id").toString(), "1234567890123456789");
    EXPECT_EQ(result.value("phone_number").toString(), "13800000000");
}

TEST_F(LoginTest, TeacherWindowIsReplacedAfterItClosesAndItsResultIsForwarded)
{
    TestKeyPair keys;
    ASSERT_TRUE(keys.ok());
    ASSERT_TRUE(env.sim().ok());
    ASSERT_TRUE(env.addRoute(QJsonObject{{"method", "POST"},
                                         {"path", "/user/auth/key"},
                                         {"json", QJsonObject{{"success", true}, {"data", keys.publicKeyBase64()}}}}));
    Login login;
    login.SetETPublicParam(QStringLiteral("1.0.0")); // before the window: the label keeps its text
    login.SetTeacherHost(QStringLiteral("http://lost.invalid"), QStringLiteral("http://lost.invalid"));
    login.SetAppType(Login::Teacher, QString(), QStringLiteral("教师登录"));
    // QPointer turns null by itself when the window is deleted, which lets the end of this test
    // detect the deletion without touching a dangling pointer.
    QPointer<KwoTeacherLogin> first = topLevel<KwoTeacherLogin>().first();
    EXPECT_EQ(first->windowTitle(), QStringLiteral("教师登录"));
    EXPECT_EQ(first->findChild<QLabel *>("lbVersion")->text(), "V2.0.0");
    // A lower-case v at the front is not doubled: v1.2.3 shows as V1.2.3.
    login.SetETPublicParam(QStringLiteral("v1.2.3"));
    EXPECT_EQ(first->findChild<QLabel *>("lbVersion")->text(), "V1.2.3");

    login.SetAppType(0);
    EXPECT_EQ(topLevel<KwoTeacherLogin>().size(), 1);
    login.SetDefaultUserMsg(QStringLiteral("li.si"), QStringLiteral("pw-1"));
    EXPECT_EQ(first->findChild<QLineEdit *>("leAccount")->text(), "li.si");
    login.Show();
    EXPECT_TRUE(first->isVisible());

    QSignalSpy done(&login, &Login::sgnlLoginDone);
    // Nothing is typed here, because SetDefaultUserMsg has already supplied the account and
    // password.
    QTest::mouseClick(first->findChild<QPushButton *>("pbLogin"), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitForSignal(done, 10000));
    const QJsonObject result = done.at(0).at(0).toJsonObject();
    EXPECT_EQ(result.value("login").toObject().value("sessionId").toString(), "demo-session");
    EXPECT_EQ(result.value("teacherType").toObject().value("roleType").toInt(), 1);
    // The hosts given before the window existed were not used.
    EXPECT_EQ(env.requests("/user/auth/login").size(), 1);

    // The window is deleted some time after the result, so the test waits up to 3 seconds.
    // Choosing type 0 afterwards must build a new window instead of reusing the deleted one.
    ASSERT_TRUE(testsupport::waitUntil([&] { return first.isNull(); }, 3000));
    login.Show(); // no window: nothing happens
    login.SetAppType(0);
    ASSERT_EQ(topLevel<KwoTeacherLogin>().size(), 1);
}

} // namespace
