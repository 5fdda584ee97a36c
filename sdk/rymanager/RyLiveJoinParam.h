#pragma once

#include "rymanager/ResponseBase.h"
#include "rymanager/RyBizResponses.h"

#include "rylivertc/RyLiveRecords.h"

#include <string>

namespace RYL {

struct RyLiveSession;

// The join records of the live manager: filled from a live-resources reply
// of the session's back end, and written to the log with secrets masked.
class RyLiveJoinParam
{
public:
    enum Result { Filled = 0, Failed = 1, NoResource = 2 };

    // Fills join from the reply for the back end `platform` (1 TRTC, 2
    // Agora, 3 HRTC, 4 Xylink). A failed reply gets "_" and its code added
    // to its message; a reply without a resource of the back end gets the
    // message "livesolution size less than 1". The Xylink record takes the
    // member's room and the login token from the session when logged in.
    static Result fill(RyLiveJoinContext &join, ResponseBase<RyLiveGetResourceResponse> &reply, int platform,
                       const RyLiveSession &session);
    // One record [MOD=liveMgr][EV=ev] with the join record's fields.
    static void log(const char *ev, const RyLiveJoinContext &join);
    // The room user id inside a live uid: between the first and the last
    // "_" (after the only one; the whole uid without one).
    static std::string userIdOfLiveUid(const std::string &uid);
};

} // namespace RYL
