#pragma once

#include <httplib.h>
#include <json/value.h>

#include <string>

namespace schoolsim {

// What a request carried, in the JSON shapes that the recorder and the echo
// route report.
namespace requestfacts {

// The undecoded text after "?" of the request target; "" when none.
std::string rawQuery(const httplib::Request &request);
// {decoded name: decoded value} of a query text; the first of repeated names wins.
Json::Value queryObject(const std::string &rawQuery);
// {lower-case name: value} of the headers the client sent; repeated headers
// are joined with ", ".
Json::Value headerObject(const httplib::Request &request);
// The body as JSON when it parses, else as (valid UTF-8) text.
Json::Value bodyValue(const std::string &body);
// {name: value} of the multipart fields without a file name.
Json::Value formObject(const httplib::Request &request);
// [{"name", "filename", "size", "contentType"}] of the multipart files.
Json::Value fileList(const httplib::Request &request);

} // namespace requestfacts
} // namespace schoolsim
