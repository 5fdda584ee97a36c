/*
 * Feeds JSON objects, free text, text quoted by QDebug and single header values through LogMask
 * and compares the results, in which each secret has become ***. Structured input goes through
 * mask and text through maskText, and both are held against the same key list,
 * RYL::kSecretLogKeys. The last test covers excerpt, which masks first and then cuts to a limit
 * counted in UTF-8 bytes. The calls are static and the tests share no state, so their order does
 * not matter.
 */
#include "common/LogMask.h"

#include "rycommon/SecretLogKeys.h"

#include <QJsonArray>
#include <QDebug>
#include <QJsonDocument>
#include <gtest/gtest.h>

using kwo::LogMask;

TEST(LogMask, MasksSecretMembersAtAnyDepthAndKeepsTheRest)
{
    // "Password" checks that letter case is ignored, and "phone_number:" that a colon belonging to
    // the key itself does not hide it.
    const QJsonObject in{{"token", "abc"},
                         {"userId", "42"},
                         {"data", QJsonObject{{"refreshToken", "r1"}, {"Password", 1234}, {"name", "Li"}}},
                         {"list", QJsonArray{QJsonObject{{"sessionId", "s"}}}},
                         {"phone_number:", "13800000000"}};
    const QJsonObject out = LogMask::mask(in);
    EXPECT_EQ(out["token"].toString(), "***");
    EXPECT_EQ(out["userId"].toString(), "42");
    EXPECT_EQ(out["data"]["refreshToken"].toString(), "***");
    // The input was the number 1234, and toString() of a number gives an empty string, so this
    // holds only if the value was replaced by a text.
    EXPECT_EQ(out["data"]["Password"].toString(), "***");
    EXPECT_EQ(out["data"]["name"].toString(), "Li");
    EXPECT_EQ(out["list"][0]["sessionId"].toString(), "***");
    EXPECT_EQ(out["phone_number:"].toString(), "***");
}

TEST(LogMask, MasksSecretsInsideFreeText)
{
    struct Case
    {
        const char *in;
        const char *out;
    };
    // What ends a value depends on the form: & in a query, ; after "key = value", the line end
    // after a colon, and the first unescaped quote in JSON, so a\"b is masked whole. A bare JSON
    // number gets quotes along with the mask, which keeps the text valid JSON. Keys count as whole
    // words: signature, designer, author and tokens contain a secret key's letters and stay
    // readable.
    const Case cases[] = {
        {R"({"token":"abc","userId":"7"})", R"({"token":"***","userId":"7"})"},
        {R"({"password": 123456, "a": 1})", R"({"password": "***", "a": 1})"},
        {R"({"sign":"a\"b"})", R"({"sign":"***"})"},
        {"http://h/p?userId=7&token=abc&x=1", "http://h/p?userId=7&token=***&x=1"},
        {"refreshToken=zz", "refreshToken=***"},
        {"header token: abc", "header token: ***"},
        {"ptkwozxswin = abc;userId=7", "ptkwozxswin = ***;userId=7"},
        {"token: abc\nuserId: 7", "token: ***\nuserId: 7"},
        {"signature=ok&designer=1", "signature=ok&designer=1"},
        // The login events name the phone number with a colon of its own.
        {R"({"phone_number:":"13800000000","a":1})", R"({"phone_number:":"***","a":1})"},
        {R"({"phone_number":13800000000})", R"({"phone_number":"***"})"},
        {"https://cdn/a.js?access_token=t1&sig=s2&auth=a3&v=1",
         "https://cdn/a.js?access_token=***&sig=***&auth=***&v=1"},
        {R"({"access_token":"t1","sig":"s2","auth":"a3","author":"Li"})",
         R"({"access_token":"***","sig":"***","auth":"***","author":"Li"})"},
        // The keys the SDK's log masked first.
        {R"({"xyLinkRoomPassword":"p","cwSign":"c","tokenEx":"t","tokens":"keep"})",
         R"({"xyLinkRoomPassword":"***","cwSign":"***","tokenEx":"***","tokens":"keep"})"},
        {"room?xyLinkRoomPassword=p&cwSign=c&tokenEx=t&x=1", "room?xyLinkRoomPassword=***&cwSign=***&tokenEx=***&x=1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LogMask::maskText(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// Every key of the list the SDK's log masks too, in each form the client's
// log writes it.
TEST(LogMask, MasksEveryKeyOfTheSharedList)
{
    // A key added to the shared list is tried here in each form without a change to this test.
    for (const char *name : RYL::kSecretLogKeys) {
        const QString key = QString::fromLatin1(name);
        EXPECT_TRUE(LogMask::isSecretKey(key)) << name;
        EXPECT_TRUE(LogMask::isSecretKey(key.toUpper())) << name;
        const QJsonObject masked = LogMask::mask(QJsonObject{{key, "v1"}, {"n", QJsonObject{{key, 42}}}});
        // Comparing whole objects also shows that nothing was added or lost, and that the nested
        // number 42 became the text ***.
        EXPECT_EQ(masked, (QJsonObject{{key, "***"}, {"n", QJsonObject{{key, "***"}}}})) << name;
        const QString json = QStringLiteral(R"({"%1":"v1","n":1})").arg(key);
        EXPECT_EQ(LogMask::maskText(json), QStringLiteral(R"({"%1":"***","n":1})").arg(key));
        EXPECT_EQ(LogMask::maskText(QStringLiteral("/p?x=1&%1=v1&y=2").arg(key)),
                  QStringLiteral("/p?x=1&%1=***&y=2").arg(key));
        EXPECT_EQ(LogMask::maskText(key + QStringLiteral(": v1\nx: 2")), key + QStringLiteral(": ***\nx: 2"));
        QString quoted;
        // QDebug puts a QString in quotes and escapes the quotes inside, so the key arrives as
        // \"key\" rather than "key". nospace() keeps separators out, which makes the exact
        // comparison possible.
        QDebug(&quoted).nospace() << json;
        EXPECT_EQ(LogMask::maskText(quoted), QStringLiteral(R"("{\"%1\":\"***\",\"n\":1}")").arg(key));
        EXPECT_EQ(LogMask::headerValue(key, "v1"), "***");
    }
}

TEST(LogMask, MasksSecretsInsideATextTheLoggingFacilityQuoted)
{
    // What `qDebug() << text` writes for JSON texts: a plain member, a secret
    // holding an escaped quote and backslash, a number, a body in a form.
    const struct
    {
        QString input;
        QString secret;
    } cases[] = {
        {QStringLiteral(R"({"token":"tok-123","userId":"7"})"), QStringLiteral("tok-123")},
        {QStringLiteral(R"({"password":"qq\"zz\\yy","name":"Li"})"), QStringLiteral("zz")},
        {QStringLiteral(R"({"sessionId": 998877, "a": 1})"), QStringLiteral("998877")},
        {QStringLiteral(R"(data={"refreshToken":"rt-9"}&x=1)"), QStringLiteral("rt-9")},
        {QStringLiteral(R"({"phone_number:":"13800000000"})"), QStringLiteral("13800000000")},
    };
    for (const auto &c : cases) {
        QString logged;
        QDebug(&logged) << "reply" << c.input;
        // Without this check the test could pass for nothing, on a text that did not hold the
        // secret to begin with.
        ASSERT_TRUE(logged.contains(c.secret));
        const QString masked = LogMask::maskText(logged);
        // In the password case zz stands behind an escaped quote. A mask that took that quote for
        // the end of the value would leave zz in the log.
        EXPECT_FALSE(masked.contains(c.secret)) << masked.toStdString();
        // The mask takes the escaped quotes of its surroundings, for the bare number 998877 too.
        EXPECT_TRUE(masked.contains(QStringLiteral(R"(\"***\")"))) << masked.toStdString();
    }
    QString quoted;
    QDebug(&quoted).nospace() << QStringLiteral(R"({"token":"abc","name":"Li"})");
    EXPECT_EQ(LogMask::maskText(quoted), QStringLiteral(R"("{\"token\":\"***\",\"name\":\"Li\"}")"));
}

TEST(LogMask, HeaderValues)
{
    // The name alone decides: the same value "t" would say nothing about being a secret.
    EXPECT_EQ(LogMask::headerValue("ptkwozxswin", "t"), "***");
    EXPECT_EQ(LogMask::headerValue("ptoken", "t"), "***");
    EXPECT_EQ(LogMask::headerValue("systemType", "windows"), "windows");
}

// A text for a log cut to its first bytes, masked before the cut.
TEST(LogMask, ExcerptsAreMaskedThenCut)
{
    EXPECT_EQ(LogMask::excerpt("token=abc&x=1", 100), "token=***&x=1");
    const QString secret = QStringLiteral("token=") + QString(3000, QLatin1Char('s'));
    // The input has 3006 bytes, but its masked form has 9, which is under the limit of 20: nothing
    // is cut and no size is added.
    EXPECT_EQ(LogMask::excerpt(secret, 20), "token=***");
    const QString big = QString(5000, QLatin1Char('x')) + QStringLiteral("&token=abc");
    const QString cut = LogMask::excerpt(big, 2048);
    EXPECT_TRUE(cut.startsWith(QString(2048, QLatin1Char('x'))));
    EXPECT_TRUE(cut.endsWith("... (5010 bytes)")) << cut.right(40).toStdString();
    // 2048 kept characters and the 16 of "... (5010 bytes)" make 2064.
    EXPECT_LT(cut.size(), 2100);

    // A cut falls before a character, never inside its bytes: "题" is three
    // bytes, the 4-byte emoji a surrogate pair.
    const QString wide = QStringLiteral("ab题题") + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("z");
    // The text has 2 + 3 + 3 + 4 + 1 = 13 bytes, with characters ending at 2, 5, 8, 12 and 13. A
    // limit of 7 falls inside the second "题" and goes back to 5; 11 falls inside the emoji and
    // goes back to 8. A limit of 0 leaves just the size note.
    const struct
    {
        int bytes;
        const char *kept;
    } cuts[] = {{2, "ab"}, {3, "ab"}, {4, "ab"}, {5, "ab题"}, {7, "ab题"}, {8, "ab题题"}, {11, "ab题题"}, {0, ""}};
    for (const auto &c : cuts) {
        const QString excerpt = LogMask::excerpt(wide, c.bytes);
        EXPECT_EQ(excerpt, QString::fromUtf8(c.kept) + QStringLiteral("... (13 bytes)")) << c.bytes;
        EXPECT_FALSE(excerpt.contains(QChar::ReplacementCharacter)) << c.bytes;
    }
}
