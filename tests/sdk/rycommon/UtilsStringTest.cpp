/*
 * Pins down what the UtilsString helpers answer for small fixed inputs, so that a change in an
 * edge case shows up as a failed comparison. Number checks, splitting and URL coding run through
 * tables of input and expected result; the other groups compare one call at a time. The tests
 * share no state and can run in any order. Non-ASCII text is written as escaped bytes, which keeps
 * the expected values independent of the source file's encoding.
 */
#include "rycommon/UtilsString.h"

#include <gtest/gtest.h>

using RYL::UtilsString;

namespace {

struct NumberCase
{
    const char *text;
    bool number;
    bool integer;
};

TEST(RyCommonUtilsString, NumberAndIntegerTests)
{
    // The rows fix a loose check: the empty string passes both tests, and a lone "+" or "%" still
    // counts as a number. A dot needs digits on both sides, so "-.5" and "5." fail, and "12%3"
    // fails because digits follow the percent sign. A sign is enough to make "-12" no integer.
    const NumberCase cases[] = {
        {"", true, true},     {"12.5%", true, false}, {"1.2.3", true, false}, {"+", true, false},
        {"%", true, false},   {"-.5", false, false},  {"5.", false, false},   {"1e3", false, false},
        {"-12", true, false}, {"007", true, true},    {"12%3", false, false}, {" 1", false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(UtilsString::is_number(c.text), c.number) << c.text;
        EXPECT_EQ(UtilsString::is_integer(c.text), c.integer) << c.text;
    }
}

TEST(RyCommonUtilsString, NullAndLetterTests)
{
    EXPECT_TRUE(UtilsString::is_null(""));
    // Built by length, since a literal of zero bytes would arrive as an empty string.
    EXPECT_TRUE(UtilsString::is_null(std::string(3, '\0')));
    // The length 2 keeps the "a" behind the zero byte; a check that stopped at the first zero
    // would wrongly answer true.
    EXPECT_FALSE(UtilsString::is_null(std::string("\0a", 2)));
    EXPECT_TRUE(UtilsString::is_letter(""));
    EXPECT_TRUE(UtilsString::is_letter("abcXYZ"));
    EXPECT_FALSE(UtilsString::is_letter("ab1"));
    EXPECT_FALSE(UtilsString::is_letter("\xC3\xA9"));
}

struct SplitCase
{
    std::string text;
    std::string separator;
    // 0 sets no limit. A positive max ends the list after that many pieces and drops the rest:
    // "a,b,c" with 2 gives "a" and "b", and "c" is lost.
    int max;
    std::vector<std::string> pieces;
};

TEST(RyCommonUtilsString, SplitString)
{
    const SplitCase cases[] = {
        {"a,b,c", ",", 2, {"a", "b"}},
        {"a,b,c", ",", 0, {"a", "b", "c"}},
        {",a,", ",", 0, {"", "a", ""}},
        {"a,,b", ",", 0, {"a", "", "b"}},
        {"", ",", 0, {""}},
        {"a,b", "", 0, {}},
        {"a||b||c", "||", 0, {"a", "b", "c"}},
        {"abc", ",", 5, {"abc"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UtilsString::split_string(c.text, c.separator, c.max), c.pieces) << c.text << " max " << c.max;
}

TEST(RyCommonUtilsString, TrimFamily)
{
    // Text made up wholly of trimmed characters comes back unchanged from trim, while ltrim and
    // rtrim empty it.
    EXPECT_EQ(UtilsString::trim("  ", " "), "  ");
    EXPECT_EQ(UtilsString::ltrim("  ", " "), "");
    EXPECT_EQ(UtilsString::rtrim("  ", " "), "");
    EXPECT_EQ(UtilsString::trim("", " "), "");
    // The second argument is a set of characters, not a prefix: blank and tab go in whatever order
    // they stand, and the blank inside stays.
    EXPECT_EQ(UtilsString::trim(" \tab c\t ", " \t"), "ab c");
    EXPECT_EQ(UtilsString::ltrim("xxaxx", "x"), "axx");
    EXPECT_EQ(UtilsString::rtrim("xxaxx", "x"), "xxa");
}

TEST(RyCommonUtilsString, FirstByteAndAnyByteTests)
{
    // Both functions answer about a byte that differs. startsWith is true when a non-empty text
    // begins with another byte, endWith when some byte of the text is another one; empty text
    // gives false in both.
    EXPECT_FALSE(UtilsString::startsWith("abc", "a"));
    EXPECT_TRUE(UtilsString::startsWith("abc", "x"));
    EXPECT_FALSE(UtilsString::startsWith("", "x"));
    EXPECT_TRUE(UtilsString::endWith("aab", "a"));
    EXPECT_FALSE(UtilsString::endWith("aaa", "a"));
    EXPECT_FALSE(UtilsString::endWith("", "a"));
}

TEST(RyCommonUtilsString, ReplaceAndCase)
{
    EXPECT_EQ(UtilsString::replace("aaa", "a", "aa"), "aaaaaa"); // goes on after the inserted text
    EXPECT_EQ(UtilsString::replace("a-b-c", "-", ""), "abc");
    EXPECT_EQ(UtilsString::replace("abc", "", "x"), "abc");
    EXPECT_EQ(UtilsString::lowerCase("AbC1"), "abc1");
    EXPECT_EQ(UtilsString::upperCase("AbC1"), "ABC1");
    UtilsString helper;
    EXPECT_EQ(helper.join("ab", "cd"), "abcd");
    EXPECT_EQ(UtilsString::text(), nullptr);
}

TEST(RyCommonUtilsString, UrlCoding)
{
    const std::pair<std::string, std::string> cases[] = {
        {"a b&c~", "a+b%26c~"},
        {"\xE4\xB8\xAD", "%E4%B8%AD"},
        {"-_.~AZaz09", "-_.~AZaz09"},
        {"/?=", "%2F%3F%3D"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(UtilsString::UrlEncoder(c.first), c.second);
        EXPECT_EQ(UtilsString::UrlDecoder(c.second), c.first);
    }
    // The encoder writes upper-case digits, but the decoder has to take lower-case ones too.
    EXPECT_EQ(UtilsString::UrlDecoder("%e4%b8%ad"), "\xE4\xB8\xAD");
    // A "%" without two hexadecimal digits stays as it is.
    EXPECT_EQ(UtilsString::UrlDecoder("100%"), "100%");
    EXPECT_EQ(UtilsString::UrlDecoder("%4"), "%4");
    EXPECT_EQ(UtilsString::UrlDecoder("%zz1"), "%zz1");
}

TEST(RyCommonUtilsString, Conversions)
{
    const std::string utf8 = "\xE4\xB8\xAD\xE6\x96\x87 ok"; // 中文 ok
    const std::string gbk = "\xD6\xD0\xCE\xC4 ok";
    EXPECT_EQ(UtilsString::UTF8_To_GBK(utf8), gbk);
    EXPECT_EQ(UtilsString::GBK_To_UTF8(gbk), utf8);
    EXPECT_EQ(UtilsString::GBK_To_UTF16(gbk), L"\u4E2D\u6587 ok");
    EXPECT_EQ(UtilsString::UTF16_To_GBK(L"\u4E2D\u6587 ok"), gbk);
    EXPECT_EQ(UtilsString::UTF8_To_UTF16(utf8), L"\u4E2D\u6587 ok");
    EXPECT_EQ(UtilsString::UTF16_To_UTF8(L"\u4E2D\u6587 ok"), utf8);
    EXPECT_EQ(UtilsString::UnicodeToUTF8(L"\U0001F600"), "\xF0\x9F\x98\x80");
    // The Ansi functions are expected to give UTF-8 bytes back unchanged, so these four lines hold
    // where the Ansi encoding is UTF-8.
    EXPECT_EQ(UtilsString::AnsiToUTF8(utf8.c_str()), utf8);
    EXPECT_EQ(UtilsString::UTF8ToAnsi(utf8.c_str()), utf8);
    EXPECT_EQ(UtilsString::AnsiToUnicode(utf8), L"\u4E2D\u6587 ok");
    EXPECT_EQ(UtilsString::UnicodeToAnsi(L"\u4E2D\u6587 ok"), utf8);
    // Conversions stop at the first zero character.
    EXPECT_EQ(UtilsString::UTF8_To_GBK(std::string("ab\0cd", 5)), "ab");
    EXPECT_EQ(UtilsString::UTF16_To_UTF8(std::wstring(L"ab\0cd", 5)), "ab");
    // What does not convert is marked, the rest survives.
    EXPECT_EQ(UtilsString::UTF8_To_GBK("a\xF0\x9F\x98\x80"
                                       "b"),
              "a?b");
    // The literal is split because a hexadecimal escape takes in every hexadecimal digit that
    // follows, and "b" is one.
    EXPECT_EQ(UtilsString::UTF8_To_UTF16("a\xFF"
                                         "b"),
              L"a\uFFFDb");
    EXPECT_EQ(UtilsString::GBK_To_UTF8("a\xFF"
                                       "b"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(UtilsString::UTF8ToUnicode(nullptr), L"");
}

} // namespace
