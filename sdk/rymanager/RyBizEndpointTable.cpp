// The business API, one endpoint a row: method, path, the parameters after
// "appId" in their order on the wire (as they are unless marked Encoded,
// or IfSet: left out when empty) and the reader of the reply's "data".
//
// Every endpoint is a GET. A Read only reads: sent again when a kept
// connection gave nothing back, the server answers the same. A Change
// (a login, a logout, a state, a mute, a push state, the mix, a connection
// request) acts on the server: it is sent once, over a connection of its own,
// goes on to another address only when it never reached the school, and a
// failure is the caller's to handle.
#include "rymanager/RyBizEndpointTable.h"

#include "rymanager/RyBizReplyParser.h"
#include "rymanager/RySessionUserLock.h"
#include "rymanager/RySessionValues.h"

#include <mutex>
#include <shared_mutex>

namespace RYL {

namespace {

using Parser = RyBizReplyParser;
using Table = RyBizEndpointTable;
constexpr RyBizParamKind Encoded = RyBizParamKind::Encoded;
// With this kind an empty text drops the key itself, so the server sees no parameter rather than
// an empty one.
constexpr RyBizParamKind IfSet = RyBizParamKind::IfNotEmpty;
constexpr RyBizMethod Read(HTTP_GET);
// The second argument sets sentOnce. A row that acts on the server must use this constant, since
// Read would allow the request to be repeated.
constexpr RyBizMethod Change(HTTP_GET, true);

using Ctx = RyRequestContext;
using Login = RyRoomLoginParams;
using Logout = RyRoomLogoutParams;
using Users = RyRoomGetUserParams;
using State = RyRoomChangeStateParams;
using Mute = RyMuteUserParams;
using Group = RyGetGroupInfoParams;
using GroupPush = RyGroupLivePushStateParams;
using RoomPush = RyRoomLivePushStateParams;
using UserPush = RyUserLivePushStateParams;
using Mix = RyMixStreamParams;
using Live = RyLiveGetResourceParams;
using Playback = RyPlaybackGetResourceParams;
using Connect = RyLiveConnectParams;
using Video = RyGetVideoPathParams;
using Offline = RyOfflineMessageParams;

// Selector 0 asks for both versions, 1 and 2 for one, any other for none.
std::string playbackVersions(const Playback &p)
{
    static const char *const versions[] = {"1.0,2.0", "1.0", "2.0"};
    // The range check comes before the indexing. An out-of-range selector such as 3 gives an empty
    // text, which the IfSet row below turns into a missing key; selector 1 gives "1.0".
    return p.versionSelector >= 0 && p.versionSelector <= 2 ? versions[p.versionSelector] : "";
}

// The parent room of the session, none outside a child room.
std::string sessionParentRoomId(const Connect &)
{
    // Stays 0 when there is no parent room, and 0 becomes an empty text, so IfSet leaves the key
    // out.
    int32_t id = 0;
    {
        // Runs each time a query is built, not when the table is. The lock is not recursive, so a
        // thread that already holds it must not build a live-connect query. Only the id is copied
        // under it; the text is made after release.
        std::shared_lock<std::shared_mutex> lock(sessionUserLock());
        if (sessionParentRoom)
            id = sessionParentRoom->id;
    }
    return id != 0 ? std::to_string(id) : std::string();
}

// Fields shared by apply and cancelApply. Both lists must stay above the liveConnect rows, which
// copy them: objects in one source file are initialised in the order of their definitions.
const std::vector<Table::Endpoint<Connect, bool>::Field> kLiveConnectFields = {
    {"requestId", &Connect::requestId},
    {"roomId", &Connect::roomId},
    {"parentRoomId", sessionParentRoomId, IfSet},
    {"token", &Connect::token}};
// The same fields followed by the users concerned, for stop, invite and agree.
const std::vector<Table::Endpoint<Connect, bool>::Field> kLiveConnectUserFields = {
    {"requestId", &Connect::requestId},
    {"roomId", &Connect::roomId},
    {"parentRoomId", sessionParentRoomId, IfSet},
    {"token", &Connect::token},
    {"users", &Connect::users}};

} // namespace

// clang-format off
const Table::Endpoint<Login, RyRoomLoginResponse> Table::login{Change, "/room/login", {
    {"requestId", &Login::requestId}, {"roomId", &Login::roomId}, {"expire", &Login::expire},
    {"random", &Login::random}, {"role", &Login::role}, {"tokenExpire", &Login::tokenExpire},
    {"userId", &Login::userId}, {"userGroup", &Login::userGroup}, {"name", &Login::name, Encoded},
    {"sdkType", &Login::sdkType}, {"sdkVersion", &Login::sdkVersion}, {"sign", &Login::sign},
    {"groupId", &Login::groupId}, {"subGroupId", &Login::subGroupId}}, Parser::login};
// Fields named through Ctx belong to the base record; a pointer to a base member converts to one
// of the derived record, so these rows can share them. The name is free text and goes through the
// encoder, as at login.
const Table::Endpoint<Logout, RyRoomLogoutResponse> Table::logout{Change, "/room/logout", {
    {"requestId", &Ctx::requestId}, {"roomId", &Ctx::roomId}, {"token", &Ctx::token},
    {"name", &Logout::name, Encoded}, {"userId", &Logout::userId}}, Parser::resultOnly};
// The context alone is enough here: request, room and token identify what is asked for.
const Table::Endpoint<Ctx, RyRoomGetInfoResponse> Table::roomInfo{Read, "/room/getRoomInfo", {
    {"requestId", &Ctx::requestId}, {"roomId", &Ctx::roomId}, {"token", &Ctx::token}}, Parser::roomInfo};
const Table::Endpoint<Ctx, RyRoomGetSceneResponse> Table::scene{Read, "/room/getScene", {
    {"requestId", &Ctx::requestId}, {"roomId", &Ctx::roomId}, {"token", &Ctx::token}}, Parser::scenes};
// The page fields are always sent, while each target filter is sent only when set; with both empty
// the query carries just the page.
const Table::Endpoint<Users, RyRoomGetUserResponse> Table::userInfo{Read, "/room/getUserInfo", {
    {"requestId", &Ctx::requestId}, {"roomId", &Ctx::roomId}, {"token", &Ctx::token},
    {"pageNo", &Users::pageNo}, {"pageSize", &Users::pageSize},
    {"targetUserId", &Users::targetUserId, IfSet}, {"targetUserCode", &Users::targetUserCode, IfSet}}, Parser::users};
// The user flag is encoded because it may hold characters that would break the query.
const Table::Endpoint<State, RyRoomChangeStateResponse> Table::changeState{Change, "/room/changeState", {
    {"requestId", &Ctx::requestId}, {"roomId", &Ctx::roomId}, {"token", &Ctx::token},
    {"state", &State::state}, {"userFlag", &State::userFlag, Encoded}}, Parser::resultOnly};
// The users are passed as one text, exactly as the caller's record holds it, without encoding.
const Table::Endpoint<Mute, RyMuteUserResponse> Table::userMute{Change, "/room/userMute", {
    {"requestId", &Ctx::requestId}, {"roomId", &Ctx::roomId}, {"token", &Ctx::token},
    {"userIds", &Mute::userIds}, {"mute", &Mute::mute}}, Parser::resultOnly};
const Table::Endpoint<Group, RyGetGroupInfoResponse> Table::groupInfo{Read, "/group/getGroupInfo", {
    {"requestId", &Group::requestId}, {"roomId", &Group::roomId}, {"groupId", &Group::groupId},
    {"subGroupId", &Group::subGroupId}, {"token", &Group::token}}, Parser::groupInfo};
// No reader is given, so the bool payload keeps its initial value whatever the server answers; the
// outcome is in the reply's success. The same holds for the room, user, mix and live-connect rows.
const Table::Endpoint<GroupPush, bool> Table::groupLivePushState{Change, "/group/changeLivePushState", {
    {"requestId", &GroupPush::requestId}, {"roomId", &GroupPush::roomId}, {"groupId", &GroupPush::groupId},
    {"subGroupId", &GroupPush::subGroupId}, {"userFlag", &GroupPush::userFlag},
    {"enableAudio", &GroupPush::enableAudio}, {"enableVideo", &GroupPush::enableVideo},
    {"token", &GroupPush::token}}};
const Table::Endpoint<RoomPush, bool> Table::roomLivePushState{Change, "/room/changeLivePushState", {
    {"requestId", &RoomPush::requestId}, {"roomId", &RoomPush::roomId}, {"enableAudio", &RoomPush::enableAudio},
    {"enableVideo", &RoomPush::enableVideo}, {"token", &RoomPush::token}}};
// The variant for chosen users: it takes userIds where the room row above takes only the room.
const Table::Endpoint<UserPush, bool> Table::userLivePushState{Change, "/user/changeLivePushState", {
    {"requestId", &UserPush::requestId}, {"roomId", &UserPush::roomId}, {"userIds", &UserPush::userIds},
    {"enableAudio", &UserPush::enableAudio}, {"enableVideo", &UserPush::enableVideo}, {"token", &UserPush::token}}};
// The user id is the mix record's own member; the other three fields come from the base context.
const Table::Endpoint<Mix, bool> Table::mixStream{Change, "/room/setMixStream", {
    {"requestId", &Ctx::requestId}, {"roomId", &Ctx::roomId}, {"token", &Ctx::token}, {"userId", &Mix::userId}}};
// The three live rows share one parameter record and one reader. This one sends neither id nor
// subGroupId, so values left in them have no effect.
const Table::Endpoint<Live, RyLiveGetResourceResponse> Table::liveResources{Read, "/live/getResources", {
    {"requestId", &Ctx::requestId}, {"roomId", &Ctx::roomId}, {"token", &Ctx::token}}, Parser::liveResources};
// The record's id is sent as the group here but as the temporary live in the next row, so the
// caller must fill it to suit the endpoint it picks.
const Table::Endpoint<Live, RyLiveGetResourceResponse> Table::groupLiveResources{Read, "/live/getGroupResources", {
    {"requestId", &Ctx::requestId}, {"roomId", &Ctx::roomId}, {"token", &Ctx::token},
    {"groupId", &Live::id}, {"subGroupId", &Live::subGroupId}}, Parser::liveResources};
const Table::Endpoint<Live, RyLiveGetResourceResponse> Table::tempLiveResources{Read, "/live/getTempResources", {
    {"requestId", &Ctx::requestId}, {"roomId", &Ctx::roomId}, {"token", &Ctx::token},
    {"tempLiveId", &Live::id}}, Parser::liveResources};
// The group is optional here: an empty groupId is left out, and the request then names only the
// room.
const Table::Endpoint<RySignalGetResourceParams, RySignalGetResourceResponse> Table::signalResources{
    Read, "/channel/getSignalResources", {
    {"requestId", &Ctx::requestId}, {"roomId", &Ctx::roomId}, {"token", &Ctx::token},
    {"groupId", &Ctx::groupId, IfSet}}, Parser::signalResources};
// Here groupId is passed to the query even when empty, unlike in the signal row. The versions are
// computed from the record's selector by playbackVersions.
const Table::Endpoint<Playback, RyPlaybackGetResourceResponse> Table::playbackRecords{Read, "/playback/records", {
    {"requestId", &Ctx::requestId}, {"roomId", &Ctx::roomId}, {"token", &Ctx::token}, {"groupId", &Ctx::groupId},
    {"playbackVersions", playbackVersions, IfSet}}, Parser::playbackRecords};
const Table::Endpoint<Ctx, RyCoursewareGetRecourseRespone> Table::coursewareList{Read, "/courseware/list", {
    {"requestId", &Ctx::requestId}, {"roomId", &Ctx::roomId}, {"token", &Ctx::token}}, Parser::coursewareList};
// The index selects the operation: 0 apply, 1 cancelApply, 2 stop, 3 invite, 4 agree. Reordering
// the rows would silently send another request, and the size must grow with any row added.
const Table::Endpoint<Connect, bool> Table::liveConnect[5] = {
    {Change, "/liveConnect/apply", kLiveConnectFields}, {Change, "/liveConnect/cancelApply", kLiveConnectFields},
    {Change, "/liveConnect/stop", kLiveConnectUserFields}, {Change, "/liveConnect/invite", kLiveConnectUserFields},
    {Change, "/liveConnect/agree", kLiveConnectUserFields}};
// videoIds is one text and is sent as the record holds it; this row names its members through its
// own record.
const Table::Endpoint<Video, RyGetVideoPathResponse> Table::videoPath{Read, "/video/getVideoPath", {
    {"requestId", &Video::requestId}, {"roomId", &Video::roomId}, {"videoIds", &Video::videoIds},
    {"token", &Video::token}}, Parser::videoPaths};
// The parent room comes from the caller's record here, not from the session as in the live-connect
// rows, and is passed on even when empty. The payload is a plain list of texts.
const Table::Endpoint<Offline, std::vector<std::string>> Table::offlineMessage{Read, "/message/getOfflineMessage", {
    {"requestId", &Offline::requestId}, {"parentRoomId", &Offline::parentRoomId}, {"roomId", &Offline::roomId},
    {"token", &Offline::token}, {"startTime", &Offline::startTime}}, Parser::offlineMessages};
// clang-format on

} // namespace RYL
