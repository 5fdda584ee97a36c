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
#include <utility>
#include <vector>

// One key/value record of the SDK log: an ordered list of (key, value) text
// pairs; a key may occur more than once. Built with chained `add` calls and
// written with IRyCommonLog::writeKeyValueLog as "[key=value]" groups.
class RYCOMMON_API RyLogParams
{
public:
    using Pair = std::pair<std::string, std::string>;

    RyLogParams();
    RyLogParams(const RyLogParams &other);
    RyLogParams(RyLogParams &&other) noexcept;
    RyLogParams &operator=(const RyLogParams &other);
    RyLogParams &operator=(RyLogParams &&other) noexcept;
    ~RyLogParams();

    // A null text is written as "".
    RyLogParams &add(const char *key, const char *value);
    RyLogParams &add(const char *key, std::string value);
    RyLogParams &add(const char *key, int value);
    RyLogParams &add(const char *key, unsigned value);
    RyLogParams &add(const char *key, long value);
    RyLogParams &add(const char *key, unsigned long value);
    RyLogParams &add(const char *key, long long value);
    RyLogParams &add(const char *key, unsigned long long value);
    // "1" for true, "0" for false.
    RyLogParams &add(const char *key, bool value);

    const std::vector<Pair> &pairs() const;
    size_t size() const;
    bool empty() const;
    // "[key=value]" per pair, in order, nothing between the groups (values
    // as they are; the log masks secrets when it writes the line).
    std::string toString() const;

private:
    std::vector<Pair> m_pairs;
};
