/*
 * Pins down the text form of a signal message in both directions: the type in decimal, a bar, then
 * a JSON envelope. Composing is compared with the exact text, while splitting and decoding run
 * through tables that include short, cut and malformed texts. Splitting yields a type and an
 * envelope even for these, and decoding adds a result that tells how far the text could be read.
 * The last test sends one filled record through composing and decoding.
 */
#include "rymanager/SignalWireText.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using RYL::composeSignalText;
using RYL::decodeSignalText;
using RYL::SignalEnvelopeRead;
using RYL::splitSignalText;

namespace {

TEST(RyManagerSignalWireText, ComposesTypeBarAndEnvelope)
{
    RySignalMessage heartbeat;
    heartbeat.type = 2010405;
    heartbeat.code = "u1_1";
    heartbeat.body = R"({"role":"2","roomId":"9","userId":"u1"})";
    // The members come in alphabetical order, and unset numbers and names are written with their
    // defaults, such as msgScope 3. The body is itself JSON kept as a string, hence its escaped
    // quotes.
    EXPECT_EQ(composeSignalText(heartbeat),
              "2010405|{\"body\":\"{\\\"role\\\":\\\"2\\\",\\\"roomId\\\":\\\"9\\\",\\\"userId\\\":\\\"u1\\\"}\","
              "\"code\":\"u1_1\",\"target\":{\"msgScope\":3,\"parentRoomId\":0,\"roomId\":0,\"scope\":0},"
              "\"user\":{\"id\":\"\",\"name\":\"\",\"role\":0}}");

    RySignalMessage negative;
    negative.type = -12;
    EXPECT_EQ(composeSignalText(negative).substr(0, 4), "-12|");
}

struct SplitCase
{
    const char *name;
    std::string text;
    int32_t type;
    std::string envelope;
    // Tells a real type 0 from an unreadable one: "0000000|{}" and "abcdefg|{}" both give type 0,
    // and only this flag differs.
    bool typeRead = true;
};

TEST(RyManagerSignalWireText, SplitCases)
{
    // The bar is searched from index 6 on. In "12|{"code":"a|b"}" the bar at index 2 is passed
    // over and the one at index 13 splits, leaving b"} as the envelope. With no bar from there on,
    // the whole text is the envelope, as for "1|{}". The type is read from the front in each case.
    const std::vector<SplitCase> cases = {
        {"seven-digit type", "2010405|{\"code\":\"c\"}", 2010405, "{\"code\":\"c\"}"},
        {"bar exactly at index 6", "123456|{}", 123456, "{}"},
        {"bar inside the envelope too", "2020201|{\"body\":\"a|b\"}", 2020201, "{\"body\":\"a|b\"}"},
        {"short type splits at a later bar", "12|{\"code\":\"a|b\"}", 12, "b\"}"},
        {"short type without a later bar", "12345|{\"code\":\"x\"}", 12345, "12345|{\"code\":\"x\"}"},
        {"only the seven digits", "2020201", 2020201, "2020201"},
        {"shorter than seven characters", "1|{}", 1, "1|{}"},
        {"no digits", "abcdefg|{}", 0, "{}", false},
        {"no bar at all", "{\"code\":\"x\"}", 0, "{\"code\":\"x\"}", false},
        {"empty text", "", 0, "", false},
        {"a sign without digits", "-x00000|{}", 0, "{}", false},
        {"zero is a type", "0000000|{}", 0, "{}"},
        {"leading blanks and sign as the C library reads them", " -42abc|{}", -42, "{}"},
        {"type beyond 32 bits is held to the range", "99999999999|{}", std::numeric_limits<int32_t>::max(), "{}"},
        {"empty envelope", "2030201|", 2030201, ""},
    };
    for (const SplitCase &c : cases) {
        SCOPED_TRACE(c.name);
        const RYL::SignalWireParts parts = splitSignalText(c.text);
        EXPECT_EQ(parts.type, c.type);
        EXPECT_EQ(parts.envelope, c.envelope);
        EXPECT_EQ(parts.typeRead, c.typeRead);
    }
}

struct DecodeCase
{
    const char *name;
    std::string text;
    SignalEnvelopeRead result;
    int32_t type;
    std::string code;
};

TEST(RyManagerSignalWireText, DecodeCases)
{
    // NoEnvelope covers text that is not JSON and also "2020201", which parses as a number but is
    // no object. Malformed means an object with a member of the wrong type, here a numeric user
    // id; the readable code "c" is then not kept either. The type survives in both cases.
    const std::vector<DecodeCase> cases = {
        {"readable", "2020201|{\"code\":\"c1\"}", SignalEnvelopeRead::Read, 2020201, "c1"},
        {"only the digits: type and defaults", "2020201", SignalEnvelopeRead::NoEnvelope, 2020201, ""},
        {"short type: type and defaults", "12|{\"code\":\"a|b\"}", SignalEnvelopeRead::NoEnvelope, 12, ""},
        {"short type, no later bar: type and defaults", "12345|{\"code\":\"x\"}", SignalEnvelopeRead::NoEnvelope, 12345,
         ""},
        {"envelope not JSON", "2010101|not json", SignalEnvelopeRead::NoEnvelope, 2010101, ""},
        {"wrong member type", "2010101|{\"code\":\"c\",\"user\":{\"id\":5}}", SignalEnvelopeRead::Malformed, 2010101,
         ""},
        {"whole text as envelope", "{\"code\":\"x\"}", SignalEnvelopeRead::Read, 0, "x"},
    };
    for (const DecodeCase &c : cases) {
        SCOPED_TRACE(c.name);
        RySignalMessage m;
        // Values that no row expects, so a failed decode that left the record untouched would be
        // noticed.
        m.code = "stale";
        m.roomId = 99;
        EXPECT_EQ(decodeSignalText(c.text, &m), c.result);
        EXPECT_EQ(m.type, c.type);
        EXPECT_EQ(m.code, c.code);
        // Decoding always starts from a new record.
        EXPECT_EQ(m.roomId, 0);
        EXPECT_EQ(m.msgScope, 3);
    }
}

TEST(RyManagerSignalWireText, SentTextDecodesToTheSameMessage)
{
    // The fields get values other than their defaults, so one lost on the way shows up as a
    // difference. The name covers text outside ASCII, the body covers quotes that must be escaped
    // and restored.
    RySignalMessage sent;
    sent.type = 2030201;
    sent.code = "u7_1700000000123";
    sent.userId = "u7";
    sent.userName = "王五";
    sent.role = 1;
    sent.roomId = 1001;
    sent.parentRoomId = 1000;
    sent.groupId = "g";
    sent.targetUsers = {"u8"};
    sent.body = "{\"enable\":1}";
    RySignalMessage got;
    ASSERT_EQ(decodeSignalText(composeSignalText(sent), &got), SignalEnvelopeRead::Read);
    EXPECT_EQ(got.type, sent.type);
    EXPECT_EQ(got.code, sent.code);
    EXPECT_EQ(got.userId, sent.userId);
    EXPECT_EQ(got.userName, sent.userName);
    EXPECT_EQ(got.role, sent.role);
    EXPECT_EQ(got.roomId, sent.roomId);
    EXPECT_EQ(got.parentRoomId, sent.parentRoomId);
    EXPECT_EQ(got.groupId, sent.groupId);
    EXPECT_EQ(got.targetUsers, sent.targetUsers);
    EXPECT_EQ(got.body, sent.body);
}

} // namespace
