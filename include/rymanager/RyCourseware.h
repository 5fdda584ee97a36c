#pragma once

#include <cstdint>
#include <string>

namespace RYL {

// How a courseware is reached: the "solution" of a courseware-list entry.
struct RyCoursewareSolution
{
    int32_t access = 0;
    int32_t coursewareId = 0;
    bool del = false;
    std::string createTime;
    std::string domain;
    std::string rycoursewareid;
    int32_t id = 0;
    int32_t roomid = 0;
    std::string updateTime;
    std::string cwSign;
    std::string cwPf;
    std::string cwExpired;
    std::string cwUser;
};

// One courseware of a room, as the courseware manager hands it out.
struct RyCourseware
{
    int32_t id = 0;
    // The file type once more (the same text as fileType).
    std::string fileTypeCopy;
    int32_t status = 0;
    std::string name;
    std::string platform;
    std::string fileType;
    bool del = false;
    int32_t source = 0;
    RyCoursewareSolution solution;
};

} // namespace RYL
