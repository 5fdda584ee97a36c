#pragma once

#include "rymanager/RyPlaybackImpl.h"

#include <json/value.h>

#include <string>
#include <vector>

namespace RYL {

// Reading the files of a replay: the metadata file, the message file and
// the scene file. Members of another JSON type than expected read as their
// defaults; array elements that are not objects are skipped.
class RyPlaybackFiles
{
public:
    // A path named in a metadata file, as a URL: the metadata URL up to and
    // including the first "/" at or after index 8 (scheme and host), then
    // the path; the path alone when the metadata URL has no such "/".
    static std::string joinUrl(const std::string &metadataUrl, const std::string &path);

    static RyPlaybackMetaData metaData(const Json::Value &metadata);
    // The "message" or "sceneRecord" object of a metadata file.
    static RyPlaybackFileInfo fileInfo(const Json::Value &object);
    static std::vector<RyPlaybackMessage> messages(const Json::Value &file);
    static std::vector<RyPlaybackScene> scenes(const Json::Value &file);
};

} // namespace RYL
