//
//  W A R N I N G
//  -------------
//
// This file is not part of the RyCommon API. It exists for the convenience of
// the SDK's own libraries (sdk/) and may change from version to version
// without notice, or even be removed.
//

#pragma once

#include "rycommon/RyCommonExport.h"

#include <string>

namespace RYL {

// The SDK's one helper that hides secret values before text reaches a log:
// the values of the keys of kSecretLogKeys (rycommon/SecretLogKeys.h) are
// written as "***" while their keys stay.
class RYCOMMON_API LogMask
{
public:
    static constexpr const char *kHidden = "***";

    // True for the names whose values are secrets (case-insensitive).
    static bool isSecretKey(const std::string &key);
    // Free text: JSON members ("token":"..." and "token":123), query, form
    // and key/value-log pairs (token=...) and header lines (token: ...).
    static std::string maskText(const std::string &text);
    // A value as it may be logged under the given key.
    static std::string value(const std::string &key, const std::string &value);
};

} // namespace RYL
