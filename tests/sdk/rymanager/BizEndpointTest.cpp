// The description of a business endpoint: the query each kind of parameter
// makes and the reader it runs on a reply.
#include "rymanager/RyBizEndpoint.h"

#include <gtest/gtest.h>

namespace {

// The tests fill this by position: appId, number, time, text, so the order of the members matters.
// An empty {} keeps the defaults, which is where appId=7 comes from in the query without
// parameters.
struct EndpointParams
{
    int32_t appId = 7;
    int32_t number = 0;
    int64_t time = 0;
    std::string text;
};

struct EndpointPayload
{
    std::string read;
    bool success = false;
};

using TestedEndpoint = RYL::RyBizEndpoint<EndpointParams, EndpointPayload>;
using ParamKind = RYL::RyBizParamKind;

// Serves as a computed parameter: the field holds this function instead of a pointer to a member.
std::string paramsText(const EndpointParams &p)
{
    return p.text;
}

TEST(RyManagerBizEndpoint, EachKindOfParameterMakesItsQuery)
{
    struct Case
    {
        const char *label;
        TestedEndpoint::Field field;
        EndpointParams params;
        const char *query;
    };
    // The time needs more than 32 bits, so a narrowed value would show. Only Encoded escapes: a
    // space becomes +, & becomes %26, and 李 its three UTF-8 bytes; plain text goes out as it is,
    // even with & in it. IfNotEmpty drops the name along with the empty value, where the other
    // kinds keep "s=".
    const Case cases[] = {
        {"int32", {"n", &EndpointParams::number}, {7, -12, 0, ""}, "/p?appId=7&n=-12"},
        {"int64", {"t", &EndpointParams::time}, {7, 0, 4102444800123LL, ""}, "/p?appId=7&t=4102444800123"},
        {"plain text as it is", {"s", &EndpointParams::text}, {7, 0, 0, "a b&c"}, "/p?appId=7&s=a b&c"},
        {"empty plain text kept", {"s", &EndpointParams::text}, {7, 0, 0, ""}, "/p?appId=7&s="},
        {"encoded text",
         {"s", &EndpointParams::text, ParamKind::Encoded},
         {7, 0, 0, "Ann Lee 李&"},
         "/p?appId=7&s=Ann+Lee+%E6%9D%8E%26"},
        {"empty encoded text kept", {"s", &EndpointParams::text, ParamKind::Encoded}, {7, 0, 0, ""}, "/p?appId=7&s="},
        {"set optional text", {"s", &EndpointParams::text, ParamKind::IfNotEmpty}, {7, 0, 0, "x"}, "/p?appId=7&s=x"},
        {"empty optional text left out",
         {"s", &EndpointParams::text, ParamKind::IfNotEmpty},
         {7, 0, 0, ""},
         "/p?appId=7"},
        {"computed text", {"c", paramsText}, {7, 0, 0, "a b"}, "/p?appId=7&c=a b"},
        {"empty computed text kept", {"c", paramsText}, {7, 0, 0, ""}, "/p?appId=7&c="},
        {"empty optional computed text left out",
         {"c", paramsText, ParamKind::IfNotEmpty},
         {-3, 0, 0, ""},
         "/p?appId=-3"},
        {"encoded computed text", {"c", paramsText, ParamKind::Encoded}, {7, 0, 0, "a/b"}, "/p?appId=7&c=a%2Fb"},
    };
    for (const Case &c : cases) {
        const TestedEndpoint endpoint(RYL::HTTP_GET, "/p", {c.field});
        EXPECT_EQ(endpoint.query(c.params), c.query) << c.label;
    }
}

TEST(RyManagerBizEndpoint, ParametersFollowAppIdInTheirOrder)
{
    // s and s2 read the same member, so empty text shows both rules in one query: s is left out
    // and s2 stays with no value.
    const TestedEndpoint endpoint(RYL::HTTP_GET, "/room/x",
                                  {{"t", &EndpointParams::time},
                                   {"s", &EndpointParams::text, ParamKind::IfNotEmpty},
                                   {"n", &EndpointParams::number},
                                   {"s2", &EndpointParams::text}});
    EXPECT_EQ(endpoint.method(), RYL::HTTP_GET);
    // The values are appId 5, number 1 and time 2, yet t comes before n: the endpoint's list sets
    // the order, not the struct.
    EXPECT_EQ(endpoint.query({5, 1, 2, "v"}), "/room/x?appId=5&t=2&s=v&n=1&s2=v");
    EXPECT_EQ(endpoint.query({5, 1, 2, ""}), "/room/x?appId=5&t=2&n=1&s2=");
    EXPECT_EQ(TestedEndpoint(RYL::HTTP_GET, "/none", {}).query({}), "/none?appId=7");
}

void readPayloadData(const Json::Value &data, EndpointPayload &out)
{
    out.read = data["v"].asString();
}

void readPayloadReply(const Json::Value &data, bool success, EndpointPayload &out)
{
    out.read = data["v"].asString();
    out.success = success;
}

TEST(RyManagerBizEndpoint, ReadersGetTheDataAndWhereAskedTheSuccess)
{
    Json::Value data;
    data["v"] = "x";

    EndpointPayload fromData;
    // Starts as true while the reader is given false, so a value written from the reply would
    // show.
    fromData.success = true;
    TestedEndpoint(RYL::HTTP_GET, "/p", {}, readPayloadData).reader()(data, false, fromData);
    EXPECT_EQ(fromData.read, "x");
    EXPECT_TRUE(fromData.success);

    for (const bool success : {true, false}) {
        EndpointPayload fromReply;
        // Starts as the opposite of what is expected, so a flag that was not written fails the
        // check.
        fromReply.success = !success;
        TestedEndpoint(RYL::HTTP_GET, "/p", {}, readPayloadReply).reader()(data, success, fromReply);
        EXPECT_EQ(fromReply.read, "x");
        EXPECT_EQ(fromReply.success, success);
    }

    // Without a reader the payload stays as it was.
    EndpointPayload untouched{"before", true};
    // reader() must give something that can be called even when no reader was passed.
    TestedEndpoint(RYL::HTTP_GET, "/p", {}).reader()(data, false, untouched);
    EXPECT_EQ(untouched.read, "before");
    EXPECT_TRUE(untouched.success);
}

} // namespace
