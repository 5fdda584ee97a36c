#pragma once

#include "rymanager/RyBizResponses.h"
#include "rymanager/RyJsonRead.h"

#include <json/value.h>

#include <string>
#include <utility>
#include <vector>

namespace RYL {

// Reads the "data" of business replies into their payload records. Every
// member of another JSON type than expected reads as missing.
class RyBizReplyParser
{
public:
    static void login(const Json::Value &data, RyRoomLoginResponse &out);
    static void result(const Json::Value &data, bool &out);
    // The payload of the replies that carry only the "result" flag.
    template <typename Reply>
    static void resultOnly(const Json::Value &data, Reply &out)
    {
        result(data, out.result);
    }
    // Room records only when the reply succeeded.
    static void roomInfo(const Json::Value &data, bool success, RyRoomGetInfoResponse &out);
    static void roomRecord(const Json::Value &object, RyRoomRecord &out);
    static void scenes(const Json::Value &data, RyRoomGetSceneResponse &out);
    static void users(const Json::Value &data, RyRoomGetUserResponse &out);
    // Group records only when the reply succeeded, each when present.
    static void groupInfo(const Json::Value &data, bool success, RyGetGroupInfoResponse &out);
    // Sets livePlatform from "live"."platform" and reads "liveSolution" by it.
    static void liveResources(const Json::Value &data, RyLiveGetResourceResponse &out);
    static void signalResources(const Json::Value &data, RySignalGetResourceResponse &out);
    static void playbackRecords(const Json::Value &data, RyPlaybackGetResourceResponse &out);
    static void coursewareList(const Json::Value &data, RyCoursewareGetRecourseRespone &out);
    static void videoPaths(const Json::Value &data, RyGetVideoPathResponse &out);
    static std::vector<std::string> offlineMessages(const Json::Value &data);
    static void offlineMessages(const Json::Value &data, std::vector<std::string> &out);
    // The leading decimal integer of a text ("2.0" gives 2), 0 when none.
    static int leadingInteger(const std::string &text);

    // Every element of the array member `key`, read by `read` into a new
    // record appended to `out`.
    template <typename Record, typename Read>
    static void records(const Json::Value &data, const char *key, std::vector<Record> &out, Read read)
    {
        for (const auto &element : RyJsonRead::array(data, key)) {
            Record record;
            read(element, record);
            out.push_back(std::move(record));
        }
    }

private:
    static void group(const Json::Value &object, RyGroupRecord &out);
};

} // namespace RYL
