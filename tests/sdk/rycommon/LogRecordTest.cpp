/*
 * Pins the text a log record produces and which values are hidden before text is logged. A record
 * is a chain of add calls that becomes a row of [key=value] parts. The mask first decides whether
 * a key is secret, then replaces its value with *** wherever the key appears in JSON, a query, a
 * header line or such a bracketed part. Everything around the value must come through unchanged.
 * The expected strings are therefore compared whole, and keys that only resemble secret ones are
 * tested beside them.
 */
#include "rycommon/LogMask.h"
#include "rycommon/RyLogParams.h"
#include "rycommon/SecretLogKeys.h"

#include <gtest/gtest.h>

using RYL::LogMask;

namespace {

TEST(RyCommonLogParams, AddFormsInOrder)
{
    RyLogParams record;
    // Each add returns the record, so the calls can be chained, and the parts keep the order of
    // the calls.
    record.add("MOD", "imMgr")
        .add("EV", std::string("send"))
        .add("n", -12)
        .add("u", 4000000000u)
        .add("big", 9007199254740993LL)
        .add("yes", true)
        .add("no", false)
        .add("null", static_cast<const char *>(nullptr))
        .add("MOD", "again");
    // Booleans are written as 1 and 0, a null string as nothing, and a repeated key is kept twice.
    // 4000000000 does not fit a signed 32-bit int, and 9007199254740993 is 2^53 + 1, which a
    // detour through double would change to ...992.
    EXPECT_EQ(record.toString(), "[MOD=imMgr][EV=send][n=-12][u=4000000000][big=9007199254740993][yes=1][no=0]"
                                 "[null=][MOD=again]");
    EXPECT_EQ(record.size(), 9u);
    // The copy is independent: adding to it leaves the original at nine parts.
    RyLogParams copy = record;
    copy.add("x", 1);
    EXPECT_EQ(record.size(), 9u);
}

TEST(RyCommonLogMask, SecretKeys)
{
    // Letter case does not matter, as TOKEN and UserSig show.
    for (const char *key : {"token", "ptkwozxswin", "jwt", "kwoProof", "refreshToken", "sign", "userSig", "password",
                            "secretKey", "warrantId", "warrant_id", "itoken", "userKey", "sessionId",
                            "xyLinkRoomPassword", "cwSign", "tokenEx", "TOKEN", "UserSig",
                            // the keys the client's log masked first
                            "ptoken", "appKey", "access_token", "sig", "auth", "telphone", "phone", "phoneNumber",
                            "phone_number", "mobile", "evaluationContent", "reportReason"})
        EXPECT_TRUE(LogMask::isSecretKey(key)) << key;
    // A key must match as a whole: "tokens" and "signal" merely begin with a secret key, and an
    // empty key is not secret.
    for (const char *key : {"roomId", "tokens", "signal", "userId", "author", "phones", ""})
        EXPECT_FALSE(LogMask::isSecretKey(key)) << key;
}

// Every key of the list the client's log masks too, in each form the SDK's
// log writes it.
TEST(RyCommonLogMask, MasksEveryKeyOfTheSharedList)
{
    for (const std::string key : RYL::kSecretLogKeys) {
        EXPECT_TRUE(LogMask::isSecretKey(key)) << key;
        EXPECT_EQ(LogMask::maskText("{\"" + key + "\":\"v1\",\"n\":1}"), "{\"" + key + "\":\"***\",\"n\":1}");
        // A number is replaced by a quoted string, so the masked text is still valid JSON.
        EXPECT_EQ(LogMask::maskText("{\"" + key + "\":42}"), "{\"" + key + "\":\"***\"}");
        // In a query the value ends at the next &, so y=2 survives.
        EXPECT_EQ(LogMask::maskText("/p?x=1&" + key + "=v1&y=2"), "/p?x=1&" + key + "=***&y=2");
        EXPECT_EQ(LogMask::maskText("[" + key + "=v1][y=2]"), "[" + key + "=***][y=2]");
        // A header value runs to the end of its line, and the line break itself is kept.
        EXPECT_EQ(LogMask::maskText(key + ": v1\r\n"), key + ": ***\r\n");
        EXPECT_EQ(LogMask::value(key, "v1"), "***");
    }
}

TEST(RyCommonLogMask, MasksValuesInText)
{
    // Pairs of input and expected text. Among the harder ones, the escaped quote in a\"b does not
    // end the value, text cut off inside a value still gets a closing quote, and "token" standing
    // as a value rather than a key hides nothing. In JSON nested inside a string, the added quotes
    // carry the same backslashes as those around them.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"token":"abc","roomId":5})", R"({"token":"***","roomId":5})"},
        {R"({"userSig" : 12345, "x":1})", R"({"userSig" : "***", "x":1})"},
        {R"({"password":"a\"b","ok":true})", R"({"password":"***","ok":true})"},
        {"https://h/p?token=abc&roomId=1&sign=zz", "https://h/p?token=***&roomId=1&sign=***"},
        {"[userKey=secret][roomId=3]", "[userKey=***][roomId=3]"},
        {"token: abc\nAccept: */*", "token: ***\nAccept: */*"},
        {"sessionId=1;itoken=2", "sessionId=***;itoken=***"},
        {"nothing secret here, signal=1", "nothing secret here, signal=1"},
        {R"({"tokens":"keep"})", R"({"tokens":"keep"})"},
        {R"({"data":{"warrant_id":"w1","list":[{"itoken":"t"}]}})",
         R"({"data":{"warrant_id":"***","list":[{"itoken":"***"}]}})"},
        {R"({"msg":"token","n":1})", R"({"msg":"token","n":1})"},
        {R"(cut {"secretKey":"abc)", R"(cut {"secretKey":"***")"},
        {"GET /a?x=1&userKey=k\r\nsessionId: s\r\n", "GET /a?x=1&userKey=***\r\nsessionId: ***\r\n"},
        {R"({"xyLinkRoomPassword":"p","cwSign":"c"})", R"({"xyLinkRoomPassword":"***","cwSign":"***"})"},
        {"room?xyLinkRoomPassword=p&cwSign=c", "room?xyLinkRoomPassword=***&cwSign=***"},
        {"[token=a][tokenEx=b][userIdEx=12]", "[token=***][tokenEx=***][userIdEx=12]"},
        // JSON held as text inside a JSON string (a message body).
        {R"({"body":"{\"token\":\"abc\",\"n\":1}"})", R"({"body":"{\"token\":\"***\",\"n\":1}"})"},
        {R"({"body":"{\"sign\" : 42}"})", R"({"body":"{\"sign\" : \"***\"}"})"},
        {R"({"body":"{\"jwt\":\"a\\\"b\",\"x\":2}"})", R"({"body":"{\"jwt\":\"***\",\"x\":2}"})"},
        {R"([data={\"userSig\":\"u\"}])", R"([data={\"userSig\":\"***\"}])"},
        {R"({"body":"{\"tokens\":\"keep\"}"})", R"({"body":"{\"tokens\":\"keep\"}"})"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LogMask::maskText(c.first), c.second) << c.first;
    EXPECT_EQ(LogMask::value("token", "abc"), "***");
    // Long texts are handled in one pass (no recursion on their length).
    const std::string big(2000000, 'a');
    // One long value is masked and an equally long one is kept, so both ways through the text meet
    // two million characters.
    const std::string masked = LogMask::maskText("{\"jwt\":\"" + big + "\",\"x\":\"" + big + "\"}");
    EXPECT_EQ(masked, "{\"jwt\":\"***\",\"x\":\"" + big + "\"}");
    // A key that is not secret does not exempt its value: the text is still searched, and the sign
    // parameter inside the URL is masked.
    EXPECT_EQ(LogMask::value("url", "http://h/?sign=1"), "http://h/?sign=***");
}

} // namespace
