/*
 * Checks a cookie jar that keeps its entries in memory and exchanges them with a tab-separated
 * text file. One jar writes a file that a second jar reads back, hand-written text goes through
 * the parser, and lookup and replacement run purely in memory. Entries are checked by index, so
 * the tests also rely on the jar keeping the order in which cookies were added or read.
 */
#include "rycommon/private/HttpCookie.h"

#include "TempDir.h"

#include <gtest/gtest.h>

using RYL::CookieInfo;
using RYL::HttpCookie;

namespace {

CookieInfo cookie(const std::string &domain, const std::string &name, const std::string &value)
{
    CookieInfo c;
    c.domain = domain;
    c.includeSubdomains = true;
    c.path = "/";
    c.secure = false;
    c.expires = "1893456000";
    c.name = name;
    c.value = value;
    return c;
}

TEST(RyCommonHttpCookie, WriteThenReadGivesTheSameCookies)
{
    testsupport::TempDir dir;
    HttpCookie out(dir.file("c.txt"));
    out.updateOrAddCookie(cookie("a.example", "n1", "v1"));
    // Differs from the first cookie in both flags and the path, so a swapped or fixed field shows
    // up after reading. The space in the value must survive, as only tabs separate fields.
    CookieInfo second = cookie("b.example", "n2", "v 2");
    second.includeSubdomains = false;
    second.secure = true;
    second.path = "/api";
    out.updateOrAddCookie(second);
    out.writeFile();

    const std::string text = testsupport::readFile(dir.file("c.txt"));
    // rfind from position 0 can match only at the very start, so this is a prefix check.
    EXPECT_EQ(text.rfind("# Netscape HTTP Cookie File\n", 0), 0u);
    EXPECT_NE(text.find("a.example\tTRUE\t/\tFALSE\t1893456000\tn1\tv1\n"), std::string::npos) << text;

    HttpCookie in(dir.file("c.txt"));
    in.readFile();
    ASSERT_EQ(in.getCookies()->size(), 2u);
    const CookieInfo &b = (*in.getCookies())[1];
    EXPECT_EQ(b.domain, "b.example");
    EXPECT_FALSE(b.includeSubdomains);
    EXPECT_EQ(b.path, "/api");
    EXPECT_TRUE(b.secure);
    EXPECT_EQ(b.expires, "1893456000");
    EXPECT_EQ(b.name, "n2");
    EXPECT_EQ(b.value, "v 2");
}

TEST(RyCommonHttpCookie, ReadsTheLinesCurlWrites)
{
    testsupport::TempDir dir;
    // Six lines give three cookies: the header, the blank line and the three-field line are
    // dropped. "#HttpOnly_" does not make a line a comment; that prefix and one dot go, leaving
    // school.test.
    dir.write("c.txt", "# Netscape HTTP Cookie File\n"
                       "\n"
                       "#HttpOnly_.school.test\tTRUE\t/\tFALSE\t0\tsid\tabc\n"
                       "..two.test\tFALSE\t/\tFALSE\t0\tk\tv\n"
                       "plain.test\ttrue\t/\tTRUE\t12\tk2\tv2\r\n"
                       "short.test\tTRUE\t/\n");
    HttpCookie jar(dir.file("c.txt"));
    jar.readFile();
    const auto &list = *jar.getCookies();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].domain, "school.test");
    EXPECT_EQ(list[0].name, "sid");
    EXPECT_EQ(list[1].domain, ".two.test");  // only one leading dot goes
    EXPECT_FALSE(list[2].includeSubdomains); // "true" is not "TRUE"
    EXPECT_TRUE(list[2].secure);
    // The line ended in \r\n, and the \r must not stay in the value.
    EXPECT_EQ(list[2].value, "v2");
}

TEST(RyCommonHttpCookie, MatchAndUpdate)
{
    HttpCookie jar("unused");
    jar.updateOrAddCookie(cookie("school.test", "a", "1"));
    jar.updateOrAddCookie(cookie("other.test", "b", "2"));
    // The domain need not end the host: school.test matches inside api.school.test.cn.
    EXPECT_EQ(jar.getMatchCookie("https://api.school.test.cn/x")->name, "a");
    EXPECT_EQ(jar.getMatchCookie("nothing"), nullptr);
    // The domain alone decides what is replaced: a new name under other.test overwrites entry 1,
    // and the size stays 2.
    jar.updateOrAddCookie(cookie("other.test", "renamed", "3"));
    ASSERT_EQ(jar.getCookies()->size(), 2u);
    EXPECT_EQ((*jar.getCookies())[1].name, "renamed");
    jar.updateOrAddCookie(cookie("", "any", "4"));
    EXPECT_EQ(jar.getMatchCookie("nothing")->name, "any");

    HttpCookie copy(jar);
    EXPECT_EQ(copy.getCookies()->size(), 3u);
}

TEST(RyCommonHttpCookie, EmptyOrMissingFilesKeepTheCookies)
{
    testsupport::TempDir dir;
    HttpCookie jar(dir.file("empty.txt"));
    jar.updateOrAddCookie(cookie("school.test", "a", "1"));
    dir.write("empty.txt", "");
    jar.readFile();
    EXPECT_EQ(jar.getCookies()->size(), 1u);

    HttpCookie missing(dir.file("none/missing.txt"));
    missing.updateOrAddCookie(cookie("school.test", "a", "1"));
    // Capturing has to start before the read, which reports the missing file on stderr.
    testing::internal::CaptureStderr();
    missing.readFile();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(missing.getCookies()->size(), 1u);
    EXPECT_NE(err.find("getStringFromFile() failed! No such file or directory"), std::string::npos) << err;
    missing.writeFile(); // the folder is missing: nothing is written, nothing fails
}

} // namespace
