#pragma once

// The names whose values never reach a log, compared without regard to
// case. Both log maskers read this one list: the SDK's (RYL::LogMask) and
// the client's (kwo::LogMask in libs/common, which includes this header
// only and does not link the SDK). Plain C++ without dependencies.

namespace RYL {

inline constexpr const char *kSecretLogKeys[] = {
    // Tokens, signatures and other credentials.
    "token", "tokenEx", "ptoken", "itoken", "ptkwozxswin", "jwt", "kwoProof", "refreshToken", "access_token", "sign",
    "cwSign", "sig", "userSig", "auth", "password", "xyLinkRoomPassword", "secretKey", "appKey", "userKey", "warrantId",
    "warrant_id", "sessionId",
    // The user's phone number.
    "telphone", "phone", "phoneNumber", "phone_number", "mobile",
    // What the student typed.
    "evaluationContent", "reportReason"};

} // namespace RYL
