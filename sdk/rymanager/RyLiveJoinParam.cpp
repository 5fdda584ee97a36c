/*
 * Turns a live-resources reply into a join record, logs such records, and cuts the user id out of
 * a live uid. fill() checks the reply first and then copies the fields of the platform's own
 * resource list, so a result other than Filled leaves the join record untouched. The functions
 * keep no state; the caller does the locking and reports failures with the message that fill() has
 * left in the reply.
 */
#include "rymanager/RyLiveJoinParam.h"

#include "rymanager/RyLiveLog.h"
#include "rymanager/RyLiveSession.h"

#include "rycommon/LogMask.h"

namespace RYL {

RyLiveJoinParam::Result RyLiveJoinParam::fill(RyLiveJoinContext &join, ResponseBase<RyLiveGetResourceResponse> &reply,
                                              int platform, const RyLiveSession &session)
{
    // The message is changed in place because the caller reports reply.message: "busy" with code
    // "500" becomes "busy_500".
    if (!reply.success) {
        reply.message += "_" + reply.code;
        return Failed;
    }
    const RyLiveSolution &solution = reply.data.liveSolution;
    // Rules out empty lists, which the front() call below depends on. A platform outside 1 to 4
    // passes this test, matches no branch and returns Filled with join unchanged.
    if (((platform == 1 || platform == 3) && solution.rtcResources.empty())
        || (platform == 2 && solution.agoraResources.empty()) || (platform == 4 && solution.xyLinkResources.empty())) {
        reply.message = "livesolution size less than 1";
        return NoResource;
    }
    if (platform == 1 || platform == 3) {
        const RyRtcResource &entry = solution.rtcResources.front();
        join.sdkAppId = entry.sdkAppId;
        join.serverAddress = entry.sdkServerAdd;
        join.expire = entry.expire;
        join.userId = entry.userId;
        join.userSig = entry.userSig;
        join.roomId = std::to_string(entry.roomId);
    } else if (platform == 2) {
        // Entries are sorted by uid: "120045" has '0' at index 2 and fills captureChannel, while
        // "121045", or a uid shorter than three characters, fills the main fields. With several
        // entries of one kind the last one wins.
        for (const RyAgoraResource &entry : solution.agoraResources) {
            // The third character "0" marks the screen-capture connection.
            if (entry.uid.size() >= 3 && entry.uid[2] == '0') {
                join.captureChannel.appId = entry.sdkAppId;
                join.captureChannel.channelId = entry.roomId;
                join.captureChannel.token = entry.token;
                join.captureChannel.uid = entry.uid;
            } else {
                join.sdkAppId = entry.sdkAppId;
                join.roomId = entry.roomId;
                join.token = entry.token;
                join.userId = entry.uid;
            }
        }
    } else if (platform == 4) {
        for (const RyXyLinkResource &entry : solution.xyLinkResources) {
            join.sdkAppId = std::to_string(reply.data.live.appId);
            join.enterpriseId = entry.enterpriseId;
            join.roomId = entry.xyLinkRoomId;
            join.roomPassword = entry.xyLinkRoomPassword;
            join.userId = entry.userId;
            join.cloudServer = entry.cloudServer;
        }
        if (session.loggedIn()) {
            join.userRoomId = session.user.roomId;
            join.token = session.token;
        }
    }
    return Filled;
}

void RyLiveJoinParam::log(const char *ev, const RyLiveJoinContext &join)
{
    RyLogParams record = liveRecord(ev);
    const auto add = [&record](const char *key, const std::string &value) {
        record.add(key, LogMask::value(key, value));
    };
    add("appId", join.sdkAppId);
    add("UID", join.userId);
    add("channelId", join.roomId);
    add("token", join.token);
    add("userSig", join.userSig);
    add("info", join.info);
    add("publishurl", join.publishUrl);
    const RyLiveCaptureChannelContext &capture = join.captureChannel;
    // Capture fields are logged just when they are set, so a record without a capture connection
    // has no "Ex" keys.
    if (!capture.appId.empty())
        add("appIdEx", capture.appId);
    if (!capture.channelId.empty())
        add("channelIdEx", capture.channelId);
    if (!capture.token.empty())
        add("tokenEx", capture.token);
    if (!capture.uid.empty())
        add("userIdEx", capture.uid);
    writeLiveLog(record);
}

std::string RyLiveJoinParam::userIdOfLiveUid(const std::string &uid)
{
    // "12_345_main" has first = 2 and last = 6, so substr(3, 3) gives "345"; "12_345" gives "345"
    // as well.
    const size_t first = uid.find('_');
    if (first == std::string::npos)
        return uid;
    const size_t last = uid.rfind('_');
    if (first == last)
        return uid.substr(first + 1);
    return uid.substr(first + 1, last - first - 1);
}

} // namespace RYL
