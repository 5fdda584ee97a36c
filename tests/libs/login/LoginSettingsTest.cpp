/*
 * Checks how LoginSettings turns an ini file into hosts and page addresses. The settings are read
 * through static calls on one shared path, so a test points that path at its own file before
 * reading, and teardown resets it to keep the file from leaking into the next test.
 */
#include "login/LoginSettings.h"
#include "QStringPrinter.h"
#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

class LoginSettingsTest : public ::testing::Test
{
protected:
    void TearDown() override { LoginSettings::setIniPath(QString()); }
    void useIni(const std::string &content)
    {
        LoginSettings::setIniPath(QString::fromStdString(dir.write("version.ini", content)));
    }
    testsupport::TempDir dir;
};

TEST_F(LoginSettingsTest, MissingFileOrEmptyValuesGiveTheShippedHosts)
{
    LoginSettings::setIniPath(QString::fromStdString(dir.file("absent.ini")));
    const QString passport = LoginSettings::passportHost();
    const QString admin = LoginSettings::adminHost();
    EXPECT_TRUE(passport.startsWith("https://"));
    EXPECT_TRUE(admin.startsWith("https://"));
    EXPECT_TRUE(LoginSettings::teachingHost().startsWith("https://"));
    EXPECT_TRUE(LoginSettings::accountHost().startsWith("https://"));
    EXPECT_TRUE(LoginSettings::webHost().startsWith("http://"));
    EXPECT_FALSE(LoginSettings::mailDomain().isEmpty());

    // An empty value and one of blanks alone must both give the hosts read above with no file.
    useIni("[Host]\npassportHost=\nadminHost=  \n");
    EXPECT_EQ(LoginSettings::passportHost(), passport);
    EXPECT_EQ(LoginSettings::adminHost(), admin);
}

TEST_F(LoginSettingsTest, ValuesFromTheFileWithoutTrailingSlash)
{
    // Only the final slash goes: /p/ becomes /p, and webHost joins compact_index with one slash,
    // not two.
    useIni("[Host]\npassportHost=http://127.0.0.1:9/p/\nwebHost=http://web.test/\nmailDomain=corp.test\n");
    EXPECT_EQ(LoginSettings::passportHost(), "http://127.0.0.1:9/p");
    EXPECT_EQ(LoginSettings::userAgreementUrl(), "http://web.test/compact_index");
    EXPECT_EQ(LoginSettings::privacyPolicyUrl(), "http://web.test/compact_privacy");
    EXPECT_EQ(LoginSettings::mailDomain(), "corp.test");
}

} // namespace
