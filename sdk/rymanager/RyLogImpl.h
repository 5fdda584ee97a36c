#pragma once

#include "rycommon/IRyLog.h"

namespace RYL {

// The log facade of host programs over the common log.
class RyLogImpl : public IRyLog
{
public:
    // Shuts the common log down.
    ~RyLogImpl() override;

    // The common log writes its files below logPath/"RyManage"; returns
    // whether it could start (false when that folder cannot be made).
    bool init(std::string logPath) override;
    void release() override;
    // Handed to the common log's report channel, which keeps nothing.
    void writeLogParams(const RyLogParams &record) override;
};

} // namespace RYL
