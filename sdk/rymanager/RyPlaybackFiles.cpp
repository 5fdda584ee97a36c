/*
 * Converts the parsed JSON files of a replay into plain structures and builds the URLs for files
 * named by the metadata. Everything is static and keeps no state, so each result depends on the
 * arguments alone. Single objects are read member by member through RyJsonRead, while the message
 * and scene arrays become vectors in file order.
 */
#include "rymanager/RyPlaybackFiles.h"

#include "rymanager/RyJsonRead.h"

namespace RYL {

using J = RyJsonRead;

std::string RyPlaybackFiles::joinUrl(const std::string &metadataUrl, const std::string &path)
{
    if (metadataUrl.size() < 9)
        return path;
    const size_t slash = metadataUrl.find('/', 8);
    if (slash == std::string::npos)
        return path;
    return metadataUrl.substr(0, slash + 1) + path;
}

RyPlaybackMetaData RyPlaybackFiles::metaData(const Json::Value &metadata)
{
    // The key is matched literally, so this spelling has to stay as it is in the files.
    const Json::Value &meta = J::member(metadata, "mateData");
    RyPlaybackMetaData out;
    out.createTime = J::text(meta, "createTime");
    out.roomVersion = J::text(meta, "roomVersion");
    out.playbackVersion = J::text(meta, "playbackVersion");
    out.duration = J::int64(meta, "duration");
    out.startTime = J::int64(meta, "startTime");
    out.endTime = J::int64(meta, "endTime");
    out.relativeStartTime = J::int64(meta, "relativeStartTime");
    out.relativeEndTime = J::int64(meta, "relativeEndTime");
    return out;
}

RyPlaybackFileInfo RyPlaybackFiles::fileInfo(const Json::Value &object)
{
    RyPlaybackFileInfo out;
    out.startTime = J::int64(object, "startTime");
    out.endTime = J::int64(object, "endTime");
    out.url = J::text(object, "filePath");
    out.relativeStartTime = J::int64(object, "relativeStartTime");
    out.relativeEndTime = J::int64(object, "relativeEndTime");
    // A 64-bit number on the wire, kept in 32 bits.
    out.id = static_cast<int32_t>(J::int64(object, "id"));
    // Unlike the other keys, this one has no capital inside.
    out.roomId = J::int32(object, "roomid");
    return out;
}

// Messages are neither sorted nor checked for duplicates here; a file that is not an array gives
// an empty vector.
std::vector<RyPlaybackMessage> RyPlaybackFiles::messages(const Json::Value &file)
{
    std::vector<RyPlaybackMessage> out;
    if (!file.isArray())
        return out;
    for (const Json::Value &element : file) {
        if (!element.isObject())
            continue;
        RyPlaybackMessage message;
        message.time = J::int64(element, "time");
        message.content = J::text(element, "content");
        message.relativeTime = J::int32(element, "relativeTime");
        out.push_back(std::move(message));
    }
    return out;
}

std::vector<RyPlaybackScene> RyPlaybackFiles::scenes(const Json::Value &file)
{
    std::vector<RyPlaybackScene> out;
    if (!file.isArray())
        return out;
    for (const Json::Value &element : file) {
        if (!element.isObject())
            continue;
        out.push_back(RyPlaybackScene{J::int64(element, "time"), J::text(element, "content")});
    }
    return out;
}

} // namespace RYL
