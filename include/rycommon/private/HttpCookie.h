//
//  W A R N I N G
//  -------------
//
// This file is not part of the RyCommon API. It exists for the convenience of
// the SDK's own libraries (sdk/) and may change from version to version
// without notice, or even be removed.
//

#pragma once

#include "rycommon/private/CookieInfo.h"
#include "rycommon/RyCommonExport.h"

#include <string>
#include <vector>

namespace RYL {

// Reads and writes a cookie file in the Netscape format (the one libcurl
// writes) and keeps its cookies in file order.
class RYCOMMON_API HttpCookie
{
public:
    explicit HttpCookie(const std::string &filePath);
    HttpCookie(const HttpCookie &other);
    HttpCookie &operator=(const HttpCookie &other);
    ~HttpCookie();

    // Replaces the cookies with the file's; a missing or empty file keeps them.
    void readFile();
    // Writes every cookie; nothing when the file cannot be created.
    void writeFile();
    const std::vector<CookieInfo> *getCookies() const;
    // The first cookie whose domain occurs anywhere in `text`; null when none.
    const CookieInfo *getMatchCookie(const std::string &text) const;
    // Replaces the first cookie of the same domain, else appends a copy.
    void updateOrAddCookie(const CookieInfo &cookie);

private:
    std::string getStringFromFile(const std::string &path);

    std::string filePath;
    std::vector<CookieInfo> cookies;
};

} // namespace RYL
