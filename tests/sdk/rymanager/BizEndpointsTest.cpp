// The endpoints of the business API: the exact query of each and the typed
// replies read from the school server's answers.
#include "BizTestSupport.h"
#include "rymanager/RyBizHttpServiceInterfaceImpl.h"
#include "rymanager/RyLivePlatform.h"
#include "rymanager/RySessionValues.h"

#include <gtest/gtest.h>

#include <future>

namespace {

using biztest::waitFor;

// Sends each service call to a local simulated server and checks both directions: the raw query
// string the server recorded, and the fields the callback receives for a canned reply. The fixture
// builds a resolver-backed service per test. A call goes through run, which blocks until the
// callback has fired, after which lastQuery or a Kept object is read. A route must be registered
// before the call that depends on it. Some tests also write process-wide values (session pointers,
// session app id, livePlatform), so the order of steps inside a test matters.
class RyManagerBizEndpoints : public ::testing::Test
{
protected:
    // The DNS answer has to be in place before the service is constructed, and the HTTP client is
    // created only after the resolver reports an address. A failed ASSERT here makes gtest skip
    // the test body, so tests may use service without a null check.
    void SetUp() override
    {
        ASSERT_TRUE(sim.ok());
        ASSERT_TRUE(biztest::configureDns(sim, R"({"answers":{"localhost":["127.0.0.1"]}})"));
        service = std::make_unique<RYL::RyBizHttpServiceInterfaceImpl>(biztest::settingsFor(sim));
        std::vector<std::string> ips;
        // The lookup completes in its own time, so it is polled. Going on without this wait would
        // let the first request leave before any address is known.
        ASSERT_TRUE(waitFor([&] { return service->resolver().getIps(ips); }));
        service->initHttpClient();
    }

    // Wraps data in the reply envelope by plain text joining, so path and data must already be
    // valid inside JSON. With path /room/login, data {"a":1} and success false, the server answers
    // {"success":false,"code":200,"message":"m","data":{"a":1}}. Registering a path again replaces
    // its earlier reply, which the tests below use to change answers midway.
    void route(const std::string &path, const std::string &data, bool success = true)
    {
        ASSERT_TRUE(sim.addRoute(R"({"method":"GET","path":")" + path + R"(","json":{"success":)"
                                 + (success ? "true" : "false") + R"(,"code":200,"message":"m","data":)" + data
                                 + "}}"));
    }

    // Runs the call, which must answer through `done` exactly once.
    template <typename Call>
    void run(Call call)
    {
        // Promise and counter are shared with the callback, not borrowed from the stack, because a
        // surplus answer could arrive after this method has returned. Only the first answer sets
        // the promise, since setting it twice would throw.
        auto promise = std::make_shared<std::promise<void>>();
        auto count = std::make_shared<std::atomic<int>>(0);
        call([promise, count] {
            if (count->fetch_add(1) == 0)
                promise->set_value();
        });
        // A timeout leaves run but not the test that called it; the failure is recorded and the
        // test goes on to its next check.
        ASSERT_EQ(promise->get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
        // Gives a duplicate answer 50 ms to show up before the count is compared with 1.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(count->load(), 1);
    }

    std::string lastQuery(const std::string &path)
    {
        // The empty check must come first: the size is unsigned, so subtracting 1 from 0 would
        // wrap to a huge index.
        const Json::Value recorded = biztest::requests(sim, path);
        return recorded.empty() ? std::string("<none>") : recorded[recorded.size() - 1]["rawQuery"].asString();
    }

    // Declared before service and therefore destroyed after it, so the server is still running
    // while the service shuts down.
    testsupport::SchoolSim sim;
    std::unique_ptr<RYL::RyBizHttpServiceInterfaceImpl> service;
};

// A typed answer kept for the test's checks.
template <typename T>
struct Kept
{
    // Holds the latest answer and is overwritten as a whole by the next one, so one object can
    // serve several calls in a row.
    RYL::ResponseBase<T> reply;
    // The returned callback keeps a pointer to this object, so the object must outlive the call.
    // The reply is copied before done runs, because done wakes the test thread, which reads the
    // copy at once.
    std::function<void(RYL::ResponseBase<T> &)> into(std::function<void()> done)
    {
        return [this, done](RYL::ResponseBase<T> &r) {
            reply = r;
            done();
        };
    }
};

// No route is registered in this test and the callbacks ignore their replies; the checks concern
// only what was sent. Key order is part of each expected string, so reordering parameters in the
// service breaks them.
TEST_F(RyManagerBizEndpoints, QueriesOfTheRoomAndGroupEndpoints)
{
    RYL::RyRequestContext context;
    context.appId = 7;
    context.requestId = "123456";
    context.roomId = 880001;
    context.token = "tk";

    RYL::RyRoomLoginParams login;
    login.appId = 7;
    login.requestId = "123456";
    login.sdkVersion = "3.9.8";
    login.sdkType = 14;
    login.roomId = 880001;
    // This value and tokenExpire below both exceed the 32-bit range (4294967295 at most), so a
    // narrowing on the way into the query would change the digits.
    login.expire = 4102444800123LL;
    login.random = "r1";
    login.role = 2;
    login.tokenExpire = 9000000000LL;
    login.userId = "u1";
    login.userGroup = "g";
    // Covers both encodings at once: a space becomes a plus sign, and the one Chinese character
    // becomes its three UTF-8 bytes, %E6%9D%8E.
    login.name = "Ann Lee 李";
    login.sign = "sg";
    run([&](auto done) { service->login(login, [done](auto &) { done(); }); });
    // The groupId and subGroupId fields were never set above, yet their keys are sent with empty
    // values. Other endpoints leave empty fields out, so the two habits must not be mixed up.
    EXPECT_EQ(lastQuery("/room/login"),
              "appId=7&requestId=123456&roomId=880001&expire=4102444800123&random=r1&role=2"
              "&tokenExpire=9000000000&userId=u1&userGroup=g&name=Ann+Lee+%E6%9D%8E&sdkType=14"
              "&sdkVersion=3.9.8&sign=sg&groupId=&subGroupId=");

    RYL::RyRoomLogoutParams logout;
    // Assigning through a base reference copies just the shared request fields and leaves the
    // logout fields to be set afterwards. The same step is repeated for the other parameter types
    // derived from the context.
    static_cast<RYL::RyRequestContext &>(logout) = context;
    logout.name = "A B";
    logout.userId = "u1";
    run([&](auto done) { service->logout(logout, [done](auto &) { done(); }); });
    EXPECT_EQ(lastQuery("/room/logout"), "appId=7&requestId=123456&roomId=880001&token=tk&name=A+B&userId=u1");

    run([&](auto done) { service->getRoomInfo(context, [done](auto &) { done(); }); });
    EXPECT_EQ(lastQuery("/room/getRoomInfo"), "appId=7&requestId=123456&roomId=880001&token=tk");
    run([&](auto done) { service->getScene(context, [done](auto &, std::string &) { done(); }); });
    EXPECT_EQ(lastQuery("/room/getScene"), "appId=7&requestId=123456&roomId=880001&token=tk");

    RYL::RyRoomGetUserParams users;
    static_cast<RYL::RyRequestContext &>(users) = context;
    users.pageNo = 2;
    users.pageSize = 50;
    run([&](auto done) { service->getUserInfo(users, [done](auto &) { done(); }); });
    EXPECT_EQ(lastQuery("/room/getUserInfo"), "appId=7&requestId=123456&roomId=880001&token=tk&pageNo=2&pageSize=50");
    // The call above had both target fields empty and its query ends at pageSize. Once they are
    // filled, two more keys are appended, so an empty target is omitted and not sent as a blank.
    users.targetUserId = "t1";
    users.targetUserCode = "c1";
    run([&](auto done) { service->getUserInfo(users, [done](auto &) { done(); }); });
    EXPECT_EQ(lastQuery("/room/getUserInfo"),
              "appId=7&requestId=123456&roomId=880001&token=tk&pageNo=2&pageSize=50&targetUserId=t1&targetUserCode=c1");

    RYL::RyRoomChangeStateParams state;
    static_cast<RYL::RyRequestContext &>(state) = context;
    state.state = 3;
    // The ampersand has to arrive as %26. Sent raw, it would end the value at "a" and start a new
    // key named b.
    state.userFlag = "a&b";
    run([&](auto done) { service->changeState(state, [done](auto &) { done(); }); });
    EXPECT_EQ(lastQuery("/room/changeState"), "appId=7&requestId=123456&roomId=880001&token=tk&state=3&userFlag=a%26b");

    RYL::RyMuteUserParams mute;
    static_cast<RYL::RyRequestContext &>(mute) = context;
    // The two reserved fields are filled on purpose to show that they never reach the query. The
    // comma in userIds, in contrast to an ampersand, is expected to stay unescaped.
    mute.reserved = 99;
    mute.reservedText = "unsent";
    mute.userIds = "u1,u2";
    mute.mute = 1;
    run([&](auto done) { service->userMute(mute, [done](auto &) { done(); }); });
    EXPECT_EQ(lastQuery("/room/userMute"), "appId=7&requestId=123456&roomId=880001&token=tk&userIds=u1,u2&mute=1");

    // This and the next parameter objects are filled by position, so the values follow the
    // declaration order of the struct. Moving a field there would silently shift values here, and
    // the expected query is what catches it.
    RYL::RyGetGroupInfoParams group{7, "123456", 880001, "g1", "s1", "tk"};
    run([&](auto done) { service->getGroupInfo(group, [done](auto &) { done(); }); });
    EXPECT_EQ(lastQuery("/group/getGroupInfo"),
              "appId=7&requestId=123456&roomId=880001&groupId=g1&subGroupId=s1&token=tk");

    // The pair 1, 0 comes out as enableAudio=1 and enableVideo=0. Two different values are used so
    // that swapped fields cannot go unnoticed.
    RYL::RyGroupLivePushStateParams groupPush{7, "123456", 880001, "g1", "s1", 1, 0, "f", "tk"};
    run([&](auto done) { service->changeGroupLivePushState(groupPush, [done](auto &) { done(); }); });
    EXPECT_EQ(
        lastQuery("/group/changeLivePushState"),
        "appId=7&requestId=123456&roomId=880001&groupId=g1&subGroupId=s1&userFlag=f&enableAudio=1&enableVideo=0&token=tk");

    // Here the same pair 1, 0 comes out as enableVideo=1 and enableAudio=0, the reverse of the
    // group call above, so positional values must not be copied from one type to the other. The
    // third value is not sent.
    RYL::RyRoomLivePushStateParams roomPush{7, "123456", "unsent", 1, 0, 880001, "tk"};
    run([&](auto done) { service->changeRoomLivePushState(roomPush, [done](auto &) { done(); }); });
    EXPECT_EQ(lastQuery("/room/changeLivePushState"),
              "appId=7&requestId=123456&roomId=880001&enableAudio=0&enableVideo=1&token=tk");

    // The pair follows the order of the room call: the 1 arrives as enableVideo and the 0 as
    // enableAudio.
    RYL::RyUserLivePushStateParams userPush{7, "123456", 880001, 1, 0, "u1,u2", "tk"};
    run([&](auto done) { service->changeUserLivePushState(userPush, [done](auto &) { done(); }); });
    EXPECT_EQ(lastQuery("/user/changeLivePushState"),
              "appId=7&requestId=123456&roomId=880001&userIds=u1,u2&enableAudio=0&enableVideo=1&token=tk");
}

// These calls show how an argument can choose the path as well as the keys, and how some values
// come from session globals instead of the parameters. The globals are pointed at locals of this
// test and reset to null before it ends.
TEST_F(RyManagerBizEndpoints, QueriesOfTheLiveSignalPlaybackAndOtherEndpoints)
{
    RYL::RyLiveGetResourceParams live;
    live.appId = 7;
    live.requestId = "111111";
    live.roomId = 5;
    live.token = "tk";
    // Set before the first call although type 0 ignores both ids. With type 2 the id is sent as
    // groupId together with subGroupId; with type 3 it is sent as tempLiveId and subGroupId is
    // dropped.
    live.id = "g9";
    live.subGroupId = "s9";
    live.type = 0;
    run([&](auto done) { service->getLiveResources(live, [done](auto &) { done(); }); });
    EXPECT_EQ(lastQuery("/live/getResources"), "appId=7&requestId=111111&roomId=5&token=tk");
    live.type = 2;
    run([&](auto done) { service->getLiveResources(live, [done](auto &) { done(); }); });
    EXPECT_EQ(lastQuery("/live/getGroupResources"),
              "appId=7&requestId=111111&roomId=5&token=tk&groupId=g9&subGroupId=s9");
    live.type = 3;
    run([&](auto done) { service->getLiveResources(live, [done](auto &) { done(); }); });
    EXPECT_EQ(lastQuery("/live/getTempResources"), "appId=7&requestId=111111&roomId=5&token=tk&tempLiveId=g9");

    RYL::RySignalGetResourceParams signal;
    signal.appId = 7;
    signal.requestId = "111111";
    signal.roomId = 5;
    signal.token = "tk";
    run([&](auto done) { service->getSignalResources(signal, [done](auto &) { done(); }); });
    EXPECT_EQ(lastQuery("/channel/getSignalResources"), "appId=7&requestId=111111&roomId=5&token=tk");
    // With an empty groupId the key was absent in the call above; now it is appended. The playback
    // call below differs, sending an empty groupId key.
    signal.groupId = "g2";
    run([&](auto done) { service->getSignalResources(signal, [done](auto &) { done(); }); });
    EXPECT_EQ(lastQuery("/channel/getSignalResources"), "appId=7&requestId=111111&roomId=5&token=tk&groupId=g2");

    RYL::RyPlaybackGetResourceParams playback;
    playback.appId = 7;
    playback.requestId = "111111";
    playback.roomId = 5;
    playback.token = "tk";
    // Maps the selector to the text expected after groupId: 0 asks for both versions, 1 and 2 for
    // one each, and 3 leaves the playbackVersions key out.
    const std::pair<int, const char *> versions[] = {
        {0, "&playbackVersions=1.0,2.0"}, {1, "&playbackVersions=1.0"}, {2, "&playbackVersions=2.0"}, {3, ""}};
    for (const auto &version : versions) {
        playback.versionSelector = version.first;
        run([&](auto done) { service->getPlaybackRecords(playback, [done](auto &) { done(); }); });
        EXPECT_EQ(lastQuery("/playback/records"),
                  std::string("appId=7&requestId=111111&roomId=5&token=tk&groupId=") + version.second);
    }

    RYL::RyRequestContext context;
    context.appId = 7;
    context.requestId = "111111";
    context.roomId = 5;
    context.token = "tk";
    run([&](auto done) { service->getCoursewareList(context, [done](auto &) { done(); }); });
    EXPECT_EQ(lastQuery("/courseware/list"), "appId=7&requestId=111111&roomId=5&token=tk");

    // The values "3.9.8", 14 and 77 appear in none of the expected queries below; the 5 is the
    // room id.
    RYL::RyLiveConnectParams connect{7, "111111", "3.9.8", 14, 77, 5, "u1,u2", "tk"};
    RYL::RyRoomRecord parent;
    // The service reads the parent room through this global pointer when a call is made, which is
    // why changing parent.id later is enough. Action 1 sends no parentRoomId even though the
    // pointer is set.
    RYL::sessionParentRoom = &parent;
    run([&](auto done) { service->liveConnect(1, connect, [done](auto &) { done(); }); });
    EXPECT_EQ(lastQuery("/liveConnect/apply"), "appId=7&requestId=111111&roomId=5&token=tk");
    parent.id = 4242;
    const std::pair<unsigned, const char *> actions[] = {{2, "/liveConnect/cancelApply"},
                                                         {3, "/liveConnect/stop"},
                                                         {4, "/liveConnect/invite"},
                                                         {5, "/liveConnect/agree"}};
    // Actions 2 to 5 each go to their own path and carry the parent room id. The users list is
    // added from action 3 upwards, so cancelApply (2) goes out without it.
    for (const auto &action : actions) {
        run([&](auto done) { service->liveConnect(action.first, connect, [done](auto &) { done(); }); });
        EXPECT_EQ(lastQuery(action.second), std::string("appId=7&requestId=111111&roomId=5&parentRoomId=4242&token=tk")
                                                + (action.first >= 3 ? "&users=u1,u2" : ""));
    }
    // parent is a local, so the global must not keep pointing at it once the test returns.
    RYL::sessionParentRoom = nullptr;

    RYL::RyGetVideoPathParams video{7, "111111", 5, "1,2", "tk"};
    run([&](auto done) { service->getVideoPath(video, [done](auto &) { done(); }); });
    EXPECT_EQ(lastQuery("/video/getVideoPath"), "appId=7&requestId=111111&roomId=5&videoIds=1,2&token=tk");

    // The two room numbers sit side by side: 3 is sent as parentRoomId and 5 as roomId. The text
    // after them is not sent, and the start time needs 64 bits.
    RYL::RyOfflineMessageParams offline{7, "111111", 3, 5, "unsent", 1765566000123LL, "tk"};
    run([&](auto done) { service->getOfflineMessage(offline, [done](auto &) { done(); }); });
    EXPECT_EQ(lastQuery("/message/getOfflineMessage"),
              "appId=7&requestId=111111&parentRoomId=3&roomId=5&token=tk&startTime=1765566000123");

    RYL::RyRoomUser user;
    user.userId = "u7";
    RYL::RyRoomRecord room;
    room.id = 31;
    // setMixStream takes nothing but a callback, so its app id, token, user and room all come from
    // these session values. They must be set before the call.
    RYL::sessionAppId = 9;
    RYL::setSessionToken("st");
    RYL::sessionCurrentUser = &user;
    RYL::sessionRoom = &room;
    bool mixed = false;
    run([&](auto done) {
        // done is copied because the parameter it comes from is gone once this lambda returns,
        // while mixed lives in the test body, which waits for the answer.
        service->setMixStream([&, done](bool ok) {
            mixed = ok;
            done();
        });
    });
    const std::string mix = lastQuery("/room/setMixStream");
    EXPECT_TRUE(mixed);
    // The request id is generated for each call, so the query is compared around it: the fixed
    // start is 18 characters long, the id takes the next 6, and the rest is compared from position
    // 24.
    EXPECT_EQ(mix.substr(0, 18), "appId=9&requestId=");
    EXPECT_EQ(mix.substr(24), "&roomId=31&token=st&userId=u7") << mix;
    // Both pointers refer to locals and have to be cleared before those go out of scope. The
    // session app id and token are not reset here.
    RYL::sessionCurrentUser = nullptr;
    RYL::sessionRoom = nullptr;
}

// Besides field types, this pins down which endpoints still deliver data when success is false:
// getUserInfo and login do, getRoomInfo does not.
TEST_F(RyManagerBizEndpoints, RoomRepliesAreTyped)
{
    route(
        "/room/getRoomInfo",
        R"({"room":{"estimatedEndTime":"E","estimatedStartTime":"S","flag":"f","id":12,"mode":2,"name":"N",)"
        R"("version":"v","status":1,"mute":true,"enableVideo":1,"parentRoomId":3},"parentRoom":{"id":3,"name":"P"}})");
    Kept<RYL::RyRoomGetInfoResponse> info;
    run([&](auto done) { service->getRoomInfo(RYL::RyRequestContext(), info.into(done)); });
    EXPECT_TRUE(info.reply.success);
    // The server sent the number 200; the reply carries the code as text.
    EXPECT_EQ(info.reply.code, "200");
    EXPECT_EQ(info.reply.data.room.id, 12);
    EXPECT_EQ(info.reply.data.room.mode, 2);
    EXPECT_EQ(info.reply.data.room.name, "N");
    EXPECT_EQ(info.reply.data.room.estimatedStartTime, "S");
    EXPECT_TRUE(info.reply.data.room.mute);
    // The route has no enableAudio key, so a missing number reads as 0, next to enableVideo, which
    // was sent as 1.
    EXPECT_EQ(info.reply.data.room.enableAudio, 0);
    EXPECT_EQ(info.reply.data.room.enableVideo, 1);
    EXPECT_EQ(info.reply.data.room.parentRoomId, 3);
    EXPECT_EQ(info.reply.data.parentRoom.name, "P");

    // The same path now fails but still carries a room. The id is expected to be 0 and not 12,
    // which shows both that the data is ignored and that nothing is left over from the first
    // reply.
    route("/room/getRoomInfo", R"({"room":{"id":12,"name":"N"}})", false);
    run([&](auto done) { service->getRoomInfo(RYL::RyRequestContext(), info.into(done)); });
    EXPECT_FALSE(info.reply.success);
    EXPECT_EQ(info.reply.data.room.id, 0);
    EXPECT_EQ(info.reply.data.room.name, "");

    route("/room/getScene", R"({"scenes":[{"time":1765566000123,"content":"a"},{"time":"x","content":7}]})");
    Kept<RYL::RyRoomGetSceneResponse> scenes;
    std::string styled;
    run([&](auto done) {
        service->getScene(RYL::RyRequestContext(), [&, done](auto &reply, std::string &text) {
            scenes.reply = reply;
            styled = text;
            done();
        });
    });
    // Both entries survive although the second has the wrong types: the time "x" reads as 0, and
    // the content 7 becomes the text "7".
    ASSERT_EQ(scenes.reply.data.scenes.size(), 2u);
    EXPECT_EQ(scenes.reply.data.scenes[0].time, 1765566000123LL);
    EXPECT_EQ(scenes.reply.data.scenes[0].content, "a");
    EXPECT_EQ(scenes.reply.data.scenes[1].time, 0);
    EXPECT_EQ(scenes.reply.data.scenes[1].content, "7");
    // The text handed over next to the typed reply has scenes at its top level, so it is the data
    // object without its envelope. The line break checked next shows that it is formatted over
    // several lines.
    EXPECT_EQ(biztest::parse(styled)["scenes"].size(), 2u);
    EXPECT_NE(styled.find('\n'), std::string::npos);

    route("/room/getScene", R"({"other":1})");
    run([&](auto done) {
        service->getScene(RYL::RyRequestContext(), [&, done](auto &reply, std::string &text) {
            scenes.reply = reply;
            styled = text;
            done();
        });
    });
    // With no scenes key the typed list is empty while the text still contains other, so the text
    // follows what the server sent and not the typed fields.
    EXPECT_TRUE(scenes.reply.data.scenes.empty());
    EXPECT_EQ(biztest::parse(styled)["other"].asInt(), 1);

    route("/room/getUserInfo",
          R"({"pageNo":1,"pageSize":2,"pages":3,"token":"t","total":5,"users":[{"roomId":12,"groupFlag":"gf",)"
          R"("groupId":"g","subGroupId":"s","role":2,"userId":"u","userName":"Ann","status":1,"mute":true,)"
          R"("enableAudio":1,"enableVideo":0},{"userId":123,"role":"2","mute":"yes"}]})",
          false);
    Kept<RYL::RyRoomGetUserResponse> users;
    run([&](auto done) { service->getUserInfo(RYL::RyRoomGetUserParams(), users.into(done)); });
    EXPECT_FALSE(users.reply.success);
    EXPECT_EQ(users.reply.data.total, 5);
    EXPECT_EQ(users.reply.data.pages, 3);
    ASSERT_EQ(users.reply.data.users.size(), 2u);
    EXPECT_EQ(users.reply.data.users[0].userName, "Ann");
    EXPECT_EQ(users.reply.data.users[0].groupFlag, "gf");
    EXPECT_TRUE(users.reply.data.users[0].mute);
    // Conversion works in one direction: the number 123 is accepted for a text field, but the text
    // "2" is not accepted for a number and gives 0, and "yes" gives false.
    EXPECT_EQ(users.reply.data.users[1].userId, "123");
    EXPECT_EQ(users.reply.data.users[1].role, 0);
    EXPECT_FALSE(users.reply.data.users[1].mute);

    route("/group/getGroupInfo",
          R"({"group":{"groupId":"g1","roomId":5,"enableAudio":1,"enableVideo":1},"subGroup":null})");
    Kept<RYL::RyGetGroupInfoResponse> group;
    run([&](auto done) { service->getGroupInfo(RYL::RyGetGroupInfoParams(), group.into(done)); });
    EXPECT_EQ(group.reply.data.group.groupId, "g1");
    EXPECT_EQ(group.reply.data.group.roomId, 5);
    // A null subGroup is no error; its room id reads as -1, unlike the room id of a failed
    // getRoomInfo, which is 0.
    EXPECT_EQ(group.reply.data.subGroup.roomId, -1);

    route("/room/login", R"({"result":true,"token":"tok"})", false);
    Kept<RYL::RyRoomLoginResponse> login;
    run([&](auto done) { service->login(RYL::RyRoomLoginParams(), login.into(done)); });
    EXPECT_FALSE(login.reply.success);
    EXPECT_TRUE(login.reply.data.result);
    EXPECT_EQ(login.reply.data.token, "tok");

    route("/user/changeLivePushState", R"({"result":true})");
    Kept<bool> push;
    run([&](auto done) { service->changeUserLivePushState(RYL::RyUserLivePushStateParams(), push.into(done)); });
    // For this endpoint the outcome is in success. The data member stays false even though the
    // server sent result as true, so callers cannot read the result from it.
    EXPECT_TRUE(push.reply.success);
    EXPECT_FALSE(push.reply.data);
}

// The platform named in a reply decides which typed list the resources go into, and it is
// remembered in the global livePlatform. The steps depend on each other: the fallback loop needs
// the value left by the step before it.
TEST_F(RyManagerBizEndpoints, LiveResourcesFollowThePlatform)
{
    // One entry holds the fields of every platform, so each step differs only in which of them are
    // read. The text has no outer braces; each route adds them, with the live object in front.
    const std::string resources =
        R"("liveSolution":{"resources":[{"role":"r","expire":4102444800123,"userFlag":"f","sdkAppId":"a",)"
        R"("sdkServerAdd":"srv","userSig":"sig","userId":"u","liveAppId":"la","liveBizId":4,"roomId":9,)"
        R"("token":"at","uid":"77","xyLinkRoomId":"x1","enterpriseId":"e","xyLinkRoomPassword":"p","cloudServer":"c"}]})";
    Kept<RYL::RyLiveGetResourceResponse> live;
    const auto fetch = [&] {
        run([&](auto done) { service->getLiveResources(RYL::RyLiveGetResourceParams(), live.into(done)); });
    };

    route("/live/getResources", R"({"live":{"platform":"rtc_huawei","id":3,"roomId":9,"name":"L"},)" + resources + "}");
    fetch();
    EXPECT_EQ(RYL::livePlatform.load(), 3);
    EXPECT_EQ(live.reply.data.live.platform, "rtc_huawei");
    EXPECT_EQ(live.reply.data.live.name, "L");
    ASSERT_EQ(live.reply.data.liveSolution.rtcResources.size(), 1u);
    EXPECT_EQ(live.reply.data.liveSolution.rtcResources[0].sdkServerAdd, "srv");
    EXPECT_EQ(live.reply.data.liveSolution.rtcResources[0].expire, 4102444800123LL);
    EXPECT_EQ(live.reply.data.liveSolution.rtcResources[0].userSig, "sig");
    EXPECT_TRUE(live.reply.data.liveSolution.agoraResources.empty());
    EXPECT_TRUE(live.reply.data.liveSolution.xyLinkResources.empty());

    // Same resources and same rtcResources list as before, but sdkServerAdd is now empty: the
    // server address is read for rtc_huawei and not for rtc_tencent.
    route("/live/getResources", R"({"live":{"platform":"rtc_tencent"},)" + resources + "}");
    fetch();
    EXPECT_EQ(RYL::livePlatform.load(), 1);
    ASSERT_EQ(live.reply.data.liveSolution.rtcResources.size(), 1u);
    EXPECT_EQ(live.reply.data.liveSolution.rtcResources[0].sdkServerAdd, "");

    route("/live/getResources", R"({"live":{"platform":"rtc_agora"},)" + resources + "}");
    fetch();
    EXPECT_EQ(RYL::livePlatform.load(), 2);
    ASSERT_EQ(live.reply.data.liveSolution.agoraResources.size(), 1u);
    EXPECT_EQ(live.reply.data.liveSolution.agoraResources[0].uid, "77");
    // The number 9 in the route becomes the text "9" here.
    EXPECT_EQ(live.reply.data.liveSolution.agoraResources[0].roomId, "9");
    // The expiry is a 32-bit field for this platform, so only the low 32 bits of 4102444800123
    // remain: taking away 955 times 4294967296 leaves 751032443.
    EXPECT_EQ(live.reply.data.liveSolution.agoraResources[0].expire, static_cast<int32_t>(4102444800123LL));
    EXPECT_TRUE(live.reply.data.liveSolution.rtcResources.empty());

    // An unknown platform, or no "live" at all, reads with the previous one.
    for (const char *head : {R"({"live":{"platform":"rtc_other"},)", "{"}) {
        // The second head is a lone brace, which makes a reply with resources but no live member.
        // In both rounds the stored value stays 2, so the entry again lands in agoraResources.
        route("/live/getResources", head + resources + "}");
        fetch();
        EXPECT_EQ(RYL::livePlatform.load(), 2);
        EXPECT_EQ(live.reply.data.liveSolution.agoraResources.size(), 1u);
    }

    route("/live/getResources", R"({"live":{"platform":"svc_xylink"},)" + resources + "}");
    fetch();
    EXPECT_EQ(RYL::livePlatform.load(), 4);
    ASSERT_EQ(live.reply.data.liveSolution.xyLinkResources.size(), 1u);
    EXPECT_EQ(live.reply.data.liveSolution.xyLinkResources[0].xyLinkRoomPassword, "p");
    EXPECT_TRUE(live.reply.data.liveSolution.agoraResources.empty());

    // A malformed solution is read as empty and throws nothing.
    route("/live/getResources", R"({"live":"text","liveSolution":{"resources":{"a":1}}})");
    // Both members have the wrong shape: live is a text, and resources is an object instead of an
    // array. The last platform stored was 4, hence the check on xyLinkResources.
    fetch();
    EXPECT_TRUE(live.reply.data.liveSolution.xyLinkResources.empty());
}

TEST_F(RyManagerBizEndpoints, SignalPlaybackCoursewareVideoAndOfflineReplies)
{
    route(
        "/channel/getSignalResources",
        R"({"signalSolution":{"brokenUrl":"tcp://b:1883","instanceId":"i","host":"h","keepAliveTime":60,)"
        R"("topicAliyunMqtts":{"clientId":"c","username":"n","password":"p","expireTimestamp":4102444800123,)"
        R"("topics":[{"catlog":"room","messageType":"1","name":"t1"},{"catlog":"user","messageType":"2","name":"t2"}]}},)"
        R"("role":2,"userFlag":"f","userSid":"sid","systemTime":1765566000123,"heartBeatInterval":30,"heartBeatOffset":5})");
    Kept<RYL::RySignalGetResourceResponse> signal;
    run([&](auto done) { service->getSignalResources(RYL::RySignalGetResourceParams(), signal.into(done)); });
    // A reference into the kept reply, valid as long as signal is not used for another call.
    const auto &solution = signal.reply.data.signalSolution;
    EXPECT_EQ(solution.brokenUrl, "tcp://b:1883");
    EXPECT_EQ(solution.keepAliveTime, 60);
    EXPECT_EQ(solution.mqtt.password, "p");
    EXPECT_EQ(solution.mqtt.expireTimestamp, 4102444800123LL);
    ASSERT_EQ(solution.mqtt.topics.size(), 2u);
    EXPECT_EQ(solution.mqtt.topics[1].name, "t2");
    EXPECT_EQ(signal.reply.data.systemTime, 1765566000123LL);
    EXPECT_EQ(signal.reply.data.heartBeatOffset, 5);
    // The route sends no offlineSignal, so this checks the value for a missing key.
    EXPECT_EQ(signal.reply.data.offlineSignal, 0);

    route("/playback/records",
          R"({"recordMappings":[{"id":1,"roomId":2,"createTime":"c","startTime":1765566000123,"endTime":1765569600123,)"
          R"("status":1,"filePath":"http://f/1.json","updateTime":"u","complete":true,"playbackVersion":"2.0"},)"
          R"({"id":2,"playbackVersion":"1"},{"id":3,"playbackVersion":"v2"},{"id":4,"playbackVersion":2}]})");
    Kept<RYL::RyPlaybackGetResourceResponse> playback;
    run([&](auto done) { service->getPlaybackRecords(RYL::RyPlaybackGetResourceParams(), playback.into(done)); });
    const auto &records = playback.reply.data.recordMappings;
    ASSERT_EQ(records.size(), 4u);
    // The version is reduced to a whole number: "2.0" gives 2, "1" gives 1, the number 2 is taken
    // as it is, and "v2", which does not start with a digit, gives 0.
    EXPECT_EQ(records[0].playbackVersion, 2);
    EXPECT_EQ(records[0].startTime, 1765566000123LL);
    EXPECT_EQ(records[0].endTime, 1765569600123LL);
    EXPECT_TRUE(records[0].complete);
    EXPECT_EQ(records[0].filePath, "http://f/1.json");
    EXPECT_EQ(records[1].playbackVersion, 1);
    EXPECT_EQ(records[2].playbackVersion, 0);
    EXPECT_EQ(records[3].playbackVersion, 2);
    // A record that was never read from a reply starts at version 1, which differs from the 0
    // given for unreadable text.
    EXPECT_EQ(RYL::RyPlaybackRecordMapping().playbackVersion, 1);

    route("/courseware/list",
          R"({"list":[{"id":1,"name":"n","platform":"p","fileType":"pdf","del":false,"source":2,"status":1,)"
          R"("solution":{"access":1,"coursewareId":9,"del":true,"createTime":"c","domain":"d","rycoursewareid":"r",)"
          R"("id":5,"roomid":6,"updateTime":"u","cwSign":"s","cwPf":"pf","cwExpired":"e","cwUser":"cu"}}]})");
    Kept<RYL::RyCoursewareGetRecourseRespone> courseware;
    run([&](auto done) { service->getCoursewareList(RYL::RyRequestContext(), courseware.into(done)); });
    ASSERT_EQ(courseware.reply.data.list.size(), 1u);
    EXPECT_EQ(courseware.reply.data.list[0].solution.rycoursewareid, "r");
    EXPECT_EQ(courseware.reply.data.list[0].solution.roomid, 6);
    // del is false on the courseware and true on its nested solution, so reading it from the wrong
    // level would show.
    EXPECT_TRUE(courseware.reply.data.list[0].solution.del);
    EXPECT_EQ(courseware.reply.data.list[0].source, 2);

    route("/video/getVideoPath", R"({"videos":[{"id":1,"roomId":2,"appId":3,"url":"http://v/1.mp4"},{"id":2}]})");
    Kept<RYL::RyGetVideoPathResponse> videos;
    run([&](auto done) { service->getVideoPath(RYL::RyGetVideoPathParams(), videos.into(done)); });
    // The second entry has nothing but an id and is still counted, so incomplete videos are not
    // dropped.
    ASSERT_EQ(videos.reply.data.videos.size(), 2u);
    EXPECT_EQ(videos.reply.data.videos[0].url, "http://v/1.mp4");
    EXPECT_EQ(videos.reply.data.videos[0].appId, 3);

    route("/message/getOfflineMessage", R"({"messages":["2010001|{}","2020001|{}"]})");
    std::vector<std::string> messages;
    run([&](auto done) {
        service->getOfflineMessage(RYL::RyOfflineMessageParams(), [&, done](const std::vector<std::string> &m) {
            messages = m;
            done();
        });
    });
    EXPECT_EQ(messages, (std::vector<std::string>{"2010001|{}", "2020001|{}"}));

    // This callback receives just the list, with no success flag, so a failed request appears as
    // an empty one. messages still holds two entries from the call above, which proves that the
    // failure replaced them.
    ASSERT_TRUE(sim.addRoute(R"({"method":"GET","path":"/message/getOfflineMessage","status":500,"body":"x"})"));
    run([&](auto done) {
        service->getOfflineMessage(RYL::RyOfflineMessageParams(), [&, done](const std::vector<std::string> &m) {
            messages = m;
            done();
        });
    });
    EXPECT_TRUE(messages.empty());
}

// Here success means that the URL was fetched, not that an envelope said so. An empty body is
// therefore a success with a null value, and only the path without a route is a failure.
TEST_F(RyManagerBizEndpoints, RequestUrlTakesTheWholeUrl)
{
    ASSERT_TRUE(sim.addRoute(R"({"method":"GET","path":"/files/meta.json","json":{"a":1}})"));
    ASSERT_TRUE(sim.addRoute(R"({"method":"GET","path":"/files/empty","body":""})"));
    Json::Value value;
    bool ok = false;
    // The URL is passed on as a raw pointer; run waits for the answer, so the string behind it
    // stays alive for the whole call.
    const auto fetch = [&](const std::string &url) {
        run([&](auto done) {
            service->requestUrl(url.c_str(), [&, done](Json::Value v, bool success) {
                value = v;
                ok = success;
                done();
            });
        });
    };
    fetch(sim.url("/files/meta.json"));
    EXPECT_TRUE(ok);
    EXPECT_EQ(value["a"].asInt(), 1);
    fetch(sim.url("/files/empty"));
    EXPECT_TRUE(ok);
    EXPECT_TRUE(value.isNull());
    fetch(sim.url("/files/none"));
    EXPECT_FALSE(ok);
    EXPECT_TRUE(value.isNull());
}

} // namespace
