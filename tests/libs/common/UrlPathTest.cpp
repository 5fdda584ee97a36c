/*
 * Checks that UrlPath::join puts one slash between host and path, however many the two bring
 * along, and adds none when either is empty.
 */
#include "common/UrlPath.h"

#include <gtest/gtest.h>

using kwo::UrlPath;

TEST(UrlPath, HostAndPathMeetAtOneSlash)
{
    // Only the slashes at the seam are touched: those after "http:" and the query string stay.
    const struct
    {
        const char *host;
        const char *path;
        const char *url;
    } cases[] = {
        {"http://127.0.0.1:8080/", "/ranking", "http://127.0.0.1:8080/ranking"},
        {"http://127.0.0.1:8080", "/ranking", "http://127.0.0.1:8080/ranking"},
        {"http://127.0.0.1:8080//", "push_homework", "http://127.0.0.1:8080/push_homework"},
        {"https://school.example/web/", "/exercise_qa?questionId=1",
         "https://school.example/web/exercise_qa?questionId=1"},
        {"http://a", "", "http://a"},
        {"", "/ranking", "/ranking"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UrlPath::join(QString::fromUtf8(c.host), QString::fromUtf8(c.path)), QString::fromUtf8(c.url))
            << c.host << " + " << c.path;
}
