/*
 * Checks the JSON envelope of a signal message in both directions: a record written to text, and
 * text read into a record. Writing is compared character by character, and one full record makes
 * the round trip. Reading runs through a table whose cases all start from the same partly filled
 * record, so a field that was wrongly changed shows. The reader answers Read, NoEnvelope when
 * there is no JSON object or no record to fill, or Malformed when a member has the wrong type;
 * after the last two the record must be as it was. The message type is not in the envelope, so
 * reading leaves it alone.
 */
#include "rymanager/SignalEnvelope.h"
#include "rymanager/RySignalMessage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using RYL::parseSignalMessage;
using RYL::SignalEnvelopeRead;
using RYL::writeSignalEnvelope;

namespace {

// Gives each field a value unlike its default, and the numbers all differ, so a field that is lost
// or swapped with another shows. The quotes, the Chinese name and the negative roomId exercise
// escaping, raw UTF-8 and the sign.
RySignalMessage fullRecord()
{
    RySignalMessage m;
    m.type = 2020201;
    m.role = 2;
    m.msgScope = 1;
    m.scope = 4;
    m.code = "u42_1700000000000";
    m.userId = "u42";
    m.userName = "张三 \"Zhang\"";
    // The body is itself JSON text and travels as a string, not as a nested object. Its backslash
    // is therefore escaped once more when the envelope is written.
    m.body = "{\"text\":\"hi\\n\"}";
    m.parentRoomId = 7;
    m.roomId = -8;
    m.groupId = "g1";
    m.subGroupId = "s1,s2";
    m.targetUsers = {"a", "b"};
    m.spare1 = 11;
    m.spare2 = 12;
    m.sessionContext = "ctx";
    return m;
}

// msgScope is the one number that does not start at 0. The reader relies on this, since an
// envelope without the member leaves the field as it is.
TEST(RyManagerSignalEnvelope, NewRecordHasTheDocumentedDefaults)
{
    const RySignalMessage m;
    EXPECT_EQ(m.type, 0);
    EXPECT_EQ(m.role, 0);
    EXPECT_EQ(m.msgScope, 3);
    EXPECT_EQ(m.scope, 0);
    EXPECT_EQ(m.parentRoomId, 0);
    EXPECT_EQ(m.roomId, 0);
    EXPECT_EQ(m.spare1, 0);
    EXPECT_EQ(m.spare2, 0);
    EXPECT_TRUE(m.code.empty() && m.userId.empty() && m.userName.empty() && m.body.empty());
    EXPECT_TRUE(m.groupId.empty() && m.subGroupId.empty() && m.sessionContext.empty());
    EXPECT_TRUE(m.targetUsers.empty());
}

// Empty groupId, subGroupId, sessionContext and target users are left out, while an empty body,
// code, user id or name is still written as "".
TEST(RyManagerSignalEnvelope, NewRecordIsWrittenWithOnlyTheAlwaysPresentMembers)
{
    const RySignalMessage m;
    EXPECT_EQ(writeSignalEnvelope(&m),
              "{\"body\":\"\",\"code\":\"\",\"target\":{\"msgScope\":3,\"parentRoomId\":0,\"roomId\":0,"
              "\"scope\":0},\"user\":{\"id\":\"\",\"name\":\"\",\"role\":0}}");
}

// The comparison is of exact text, so member order and spacing count too. The type and the two
// spare numbers have no member here, though the record sets them.
TEST(RyManagerSignalEnvelope, FullRecordIsWrittenCompactSortedAndInRawUtf8)
{
    const RySignalMessage m = fullRecord();
    EXPECT_EQ(writeSignalEnvelope(&m),
              "{\"body\":\"{\\\"text\\\":\\\"hi\\\\n\\\"}\",\"code\":\"u42_1700000000000\","
              "\"target\":{\"groupId\":\"g1\",\"msgScope\":1,\"parentRoomId\":7,\"roomId\":-8,\"scope\":4,"
              "\"sessionContext\":\"ctx\",\"subGroupId\":\"s1,s2\",\"user\":[\"a\",\"b\"]},"
              "\"user\":{\"id\":\"u42\",\"name\":\"张三 \\\"Zhang\\\"\",\"role\":2}}");
}

// Null gives an object without even the members that an empty record has.
TEST(RyManagerSignalEnvelope, NoRecordGivesAnEmptyObject)
{
    EXPECT_EQ(writeSignalEnvelope(nullptr), "{}");
}

TEST(RyManagerSignalEnvelope, WrittenEnvelopeReadsBackExceptTheTargetSessionContext)
{
    const RySignalMessage sent = fullRecord();
    RySignalMessage got;
    // Copied by hand, because the envelope does not carry the type.
    got.type = sent.type;
    ASSERT_EQ(parseSignalMessage(writeSignalEnvelope(&sent), &got), SignalEnvelopeRead::Read);
    EXPECT_EQ(got.role, sent.role);
    EXPECT_EQ(got.msgScope, sent.msgScope);
    EXPECT_EQ(got.scope, sent.scope);
    EXPECT_EQ(got.code, sent.code);
    EXPECT_EQ(got.userId, sent.userId);
    EXPECT_EQ(got.userName, sent.userName);
    EXPECT_EQ(got.body, sent.body);
    EXPECT_EQ(got.parentRoomId, sent.parentRoomId);
    EXPECT_EQ(got.roomId, sent.roomId);
    EXPECT_EQ(got.groupId, sent.groupId);
    EXPECT_EQ(got.subGroupId, sent.subGroupId);
    EXPECT_EQ(got.targetUsers, sent.targetUsers);
    // The reader takes only the top-level member; spares never travel.
    EXPECT_EQ(got.sessionContext, "");
    EXPECT_EQ(got.spare1, 0);
    EXPECT_EQ(got.spare2, 0);
}

// A missing record is reported like a missing text, even when the text itself is a valid envelope.
TEST(RyManagerSignalEnvelope, NoTextOrNoRecordDoesNothing)
{
    RySignalMessage m;
    m.code = "kept";
    EXPECT_EQ(parseSignalMessage(static_cast<const char *>(nullptr), &m), SignalEnvelopeRead::NoEnvelope);
    EXPECT_EQ(m.code, "kept");
    EXPECT_EQ(parseSignalMessage("{\"code\":\"x\"}", nullptr), SignalEnvelopeRead::NoEnvelope);
}

// One envelope with the expected result. check sees the record after the read, also when the read
// was refused.
struct ReadCase
{
    const char *name;
    std::string envelope;
    SignalEnvelopeRead result;
    std::function<void(const RySignalMessage &)> check;
};

// The record every case starts from: a few fields already set, so that
// "left as it was" is visible.
RySignalMessage startRecord()
{
    RySignalMessage m;
    m.type = 2010101;
    m.code = "preset";
    m.targetUsers = {"first"};
    return m;
}

// Serves the refused envelopes and also those that are read but hold only null or unknown members.
// It looks at preset fields and at fields still on their defaults.
void expectUntouched(const RySignalMessage &m)
{
    const RySignalMessage start = startRecord();
    EXPECT_EQ(m.type, start.type);
    EXPECT_EQ(m.code, start.code);
    EXPECT_EQ(m.targetUsers, start.targetUsers);
    EXPECT_EQ(m.msgScope, 3);
    EXPECT_EQ(m.userId, "");
    EXPECT_EQ(m.role, 0);
    EXPECT_EQ(m.groupId, "");
}

const std::vector<ReadCase> &readCases()
{
    // Several refused cases pair a good member with a bad one: code "new" beside a numeric user
    // id, or "ok" before 3 in the target users. Neither good value may be stored, so nothing can
    // be written to the record until the whole envelope has been checked. The role 4294967296 is 2
    // to the power 32, which would turn into 0 if it were cut to 32 bits.
    static const std::vector<ReadCase> cases = {
        {"every member",
         R"({"body":"b","code":"c","sessionContext":"top","target":{"groupId":"g","msgScope":1,)"
         R"("parentRoomId":5,"roomId":6,"scope":2,"sessionContext":"inner","subGroupId":"s","user":["x","y"]},)"
         R"("user":{"id":"u","name":"n","role":3}})",
         SignalEnvelopeRead::Read,
         [](const RySignalMessage &m) {
             EXPECT_EQ(m.type, 2010101);
             EXPECT_EQ(m.body, "b");
             EXPECT_EQ(m.code, "c");
             // With the member present in both places, the top-level one wins over the one inside
             // target.
             EXPECT_EQ(m.sessionContext, "top");
             EXPECT_EQ(m.groupId, "g");
             EXPECT_EQ(m.msgScope, 1);
             EXPECT_EQ(m.parentRoomId, 5);
             EXPECT_EQ(m.roomId, 6);
             EXPECT_EQ(m.scope, 2);
             EXPECT_EQ(m.subGroupId, "s");
             // Target users are appended to those already in the record, so a record used twice
             // keeps the earlier names.
             EXPECT_EQ(m.targetUsers, (std::vector<std::string>{"first", "x", "y"}));
             EXPECT_EQ(m.userId, "u");
             EXPECT_EQ(m.userName, "n");
             EXPECT_EQ(m.role, 3);
         }},
        {"no msgScope keeps 3", R"({"target":{"scope":1}})", SignalEnvelopeRead::Read,
         [](const RySignalMessage &m) {
             EXPECT_EQ(m.msgScope, 3);
             EXPECT_EQ(m.scope, 1);
         }},
        {"no user and no target", R"({"code":"c2"})", SignalEnvelopeRead::Read,
         [](const RySignalMessage &m) {
             EXPECT_EQ(m.code, "c2");
             EXPECT_EQ(m.role, 0);
             EXPECT_EQ(m.scope, 0);
             EXPECT_EQ(m.msgScope, 3);
         }},
        {"null members leave fields", R"({"code":null,"user":null,"target":{"roomId":null,"user":null}})",
         SignalEnvelopeRead::Read, expectUntouched},
        {"unknown members are ignored", R"({"other":[1,2],"receiveTime":1700000000000})", SignalEnvelopeRead::Read,
         expectUntouched},
        {"ids given as numbers and booleans become text", R"({"target":{"groupId":12,"subGroupId":true}})",
         SignalEnvelopeRead::Read,
         [](const RySignalMessage &m) {
             // Only the group ids are this lenient: a number as the user's id or as the code makes
             // the envelope malformed.
             EXPECT_EQ(m.groupId, "12");
             EXPECT_EQ(m.subGroupId, "true");
         }},
        {"a whole-valued real is a number", R"({"user":{"role":2.0},"target":{"roomId":-3}})", SignalEnvelopeRead::Read,
         [](const RySignalMessage &m) {
             // 2.0 has no fraction and passes as the integer 2, whereas the string "2" is refused
             // for the same member.
             EXPECT_EQ(m.role, 2);
             EXPECT_EQ(m.roomId, -3);
         }},
        {"raw and escaped UTF-8 text", "{\"user\":{\"name\":\"李\\u56db\"}}", SignalEnvelopeRead::Read,
         [](const RySignalMessage &m) { EXPECT_EQ(m.userName, "李四"); }},
        {"user id as a number", R"({"code":"new","user":{"id":42}})", SignalEnvelopeRead::Malformed, expectUntouched},
        {"role as a string", R"({"user":{"role":"2"}})", SignalEnvelopeRead::Malformed, expectUntouched},
        {"role beyond 32 bits", R"({"user":{"role":4294967296}})", SignalEnvelopeRead::Malformed, expectUntouched},
        {"roomId as a boolean", R"({"target":{"roomId":true}})", SignalEnvelopeRead::Malformed, expectUntouched},
        {"groupId as an object", R"({"target":{"groupId":{}}})", SignalEnvelopeRead::Malformed, expectUntouched},
        {"a target user that is not a string", R"({"target":{"user":["ok",3]}})", SignalEnvelopeRead::Malformed,
         expectUntouched},
        {"target users not in an array", R"({"target":{"user":"solo"}})", SignalEnvelopeRead::Malformed,
         expectUntouched},
        {"user not an object", R"({"user":"u"})", SignalEnvelopeRead::Malformed, expectUntouched},
        {"code as a number", R"({"code":7})", SignalEnvelopeRead::Malformed, expectUntouched},
        {"body as an object", R"({"body":{"a":1}})", SignalEnvelopeRead::Malformed, expectUntouched},
        {"not JSON", "{\"code\":", SignalEnvelopeRead::NoEnvelope, expectUntouched},
        {"empty text", "", SignalEnvelopeRead::NoEnvelope, expectUntouched},
        {"JSON that is not an object", "[1,2]", SignalEnvelopeRead::NoEnvelope, expectUntouched},
        {"a bare number", "2020201", SignalEnvelopeRead::NoEnvelope, expectUntouched},
    };
    return cases;
}

TEST(RyManagerSignalEnvelope, ReadCases)
{
    for (const ReadCase &c : readCases()) {
        SCOPED_TRACE(c.name);
        // A fresh record for each case, as target users would otherwise pile up from one case to
        // the next.
        RySignalMessage m = startRecord();
        EXPECT_EQ(parseSignalMessage(c.envelope, &m), c.result);
        c.check(m);
    }
}

} // namespace
