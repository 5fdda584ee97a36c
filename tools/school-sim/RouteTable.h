#pragma once

#include "school-sim/Route.h"

#include <json/value.h>

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace schoolsim {

// The canned answers, searched from the newest route to the oldest: routes
// of later data files override earlier ones, and routes added at run time
// override all of them.
class RouteTable
{
public:
    // Reads every "*.json" file directly under each folder (folders in the
    // given order, files in name order); each holds {"routes": [...]}.
    bool loadDataDirs(const std::vector<std::string> &dirs, std::string &error);
    // The run secrets' names that the loaded files mention ("{{SECRET:name}}").
    const std::set<std::string> &secretNames() const { return m_secretNames; }
    // Adds one route object or {"routes": [...]} on top; all or nothing.
    bool add(const Json::Value &document, std::string &error);
    // Back to the routes of the data files (their "times" start again).
    void reset();
    // The newest route matching the request, with one of its answers used;
    // private routes only for a privileged request.
    std::optional<Route> take(const std::string &method, const std::string &path,
                              const std::multimap<std::string, std::string> &params = {},
                              const std::string &body = std::string(), bool privileged = false);

private:
    static bool parseDocument(const Json::Value &document, bool allowSingleRoute, std::vector<Route> &out,
                              std::string &error);

    std::mutex m_mutex;
    std::vector<Route> m_fileRoutes;
    std::set<std::string> m_secretNames;
    std::vector<Route> m_routes;
};

} // namespace schoolsim
