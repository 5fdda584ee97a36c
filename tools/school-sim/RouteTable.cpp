/*
 * Keeps the list of canned routes and picks one for a request. loadDataDirs() and add() both parse
 * into a local vector through parseDocument() and change the routes only after success.
 * m_fileRoutes is the unused copy from which reset() rebuilds m_routes, whose counters take()
 * counts down. The mutex guards both vectors but not m_secretNames, so loading belongs before
 * other threads use the table.
 */
#include "school-sim/RouteTable.h"

#include "school-sim/RunSecrets.h"

#include "school-sim/JsonText.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace schoolsim {

bool RouteTable::parseDocument(const Json::Value &document, bool allowSingleRoute, std::vector<Route> &out,
                               std::string &error)
{
    if (allowSingleRoute && document.isObject() && !document.isMember("routes")) {
        Route route;
        if (!Route::fromJson(document, route, error))
            return false;
        out.push_back(std::move(route));
        return true;
    }
    // The const lookup gives null for a missing "routes", so that case ends here too.
    if (!document.isObject() || !document["routes"].isArray()) {
        error = "expected {\"routes\": [...]}";
        return false;
    }
    for (const auto &object : document["routes"]) {
        Route route;
        if (!Route::fromJson(object, route, error))
            return false;
        // A later failure leaves the routes parsed so far in out, so callers pass a vector they
        // can throw away.
        out.push_back(std::move(route));
    }
    return true;
}

bool RouteTable::loadDataDirs(const std::vector<std::string> &dirs, std::string &error)
{
    std::vector<Route> routes;
    for (const auto &dir : dirs) {
        std::error_code ec;
        if (!fs::is_directory(dir, ec)) {
            error = "data folder not found: " + dir;
            return false;
        }
        std::vector<fs::path> files;
        for (const auto &entry : fs::directory_iterator(dir, ec)) {
            if (entry.path().extension() == ".json" && entry.is_regular_file(ec))
                files.push_back(entry.path());
        }
        if (ec) {
            error = "cannot read data folder " + dir + ": " + ec.message();
            return false;
        }
        // Directory order is unspecified; sorting fixes which file comes later and so wins in
        // take().
        std::sort(files.begin(), files.end());
        for (const auto &file : files) {
            std::ifstream in(file, std::ios::binary);
            if (!in) {
                error = file.string() + ": cannot be read";
                return false;
            }
            std::ostringstream text;
            text << in.rdbuf();
            Json::Value document;
            std::string message;
            // Names are taken from the raw text, so a placeholder counts wherever in the file it
            // stands.
            for (auto &name : RunSecrets::namesIn(text.str()))
                m_secretNames.insert(std::move(name));
            if (!jsontext::parse(text.str(), document, message) || !parseDocument(document, false, routes, message)) {
                error = file.string() + ": " + message;
                return false;
            }
        }
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fileRoutes = routes;
    m_routes = std::move(routes);
    return true;
}

bool RouteTable::add(const Json::Value &document, std::string &error)
{
    std::vector<Route> routes;
    if (!parseDocument(document, true, routes, error))
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_routes.insert(m_routes.end(), routes.begin(), routes.end());
    return true;
}

void RouteTable::reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_routes = m_fileRoutes;
}

std::optional<Route> RouteTable::take(const std::string &method, const std::string &path,
                                      const std::multimap<std::string, std::string> &params, const std::string &body,
                                      bool privileged)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_routes.rbegin(); it != m_routes.rend(); ++it) {
        // consume() stands last in the condition, so only the route that is returned loses an
        // answer. Both calls run under one lock, so two requests can't both get the last answer.
        // With "times": 1 on an added route, the second request falls through to an older match.
        // The caller gets a copy, which stays valid when the table changes.
        if ((privileged || !it->privateRoute) && it->matches(method, path, params, body) && it->consume())
            return *it;
    }
    return std::nullopt;
}

} // namespace schoolsim
