/*
 * Checks the school's table of request paths in the three forms it hands out: as sent, as the
 * reply names them, and without the leading slash. One test compares six requests with literal
 * strings, the other walks the whole table for duplicates.
 */
#include "services/KWOSchoolApi.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The paths as they go on the wire and as the operator's reply names them.
struct PathCase
{
    KWOSchoolApi::Request request;
    const char *sent;
    const char *reply;
};

const PathCase kPathCases[] = {
    {KWOSchoolApi::AnswerSave, "tav/learning/studentWin/user/live/interact/answer/save",
     "/tav/learning/studentWin/user/live/interact/answer/save"},
    {KWOSchoolApi::TopicResult, "/tav/learning/studentWin/user/live/interact/topic/result",
     "/tav/learning/studentWin/user/live/interact/topic/result"},
    {KWOSchoolApi::ApprovalAudio, "tav/learning/studentWin/user/live/special/approvalAudio",
     "/tav/learning/studentWin/user/live/special/approvalAudio"},
    {KWOSchoolApi::SwitchStudent, "surrogates/passport/user/switch", "/surrogates/passport/user/switch"},
    {KWOSchoolApi::RefreshToken, "/surrogates/passport/user/refresh", "/surrogates/passport/user/refresh"},
    {KWOSchoolApi::InitUser, "interactweb/api/user/initUser", "/interactweb/api/user/initUser"},
};

TEST(SchoolApiTest, PathsAsSentAndAsReplied)
{
    for (const PathCase &c : kPathCases) {
        SCOPED_TRACE(c.sent);
        EXPECT_STREQ(KWOSchoolApi::path(c.request), c.sent);
        EXPECT_EQ(KWOSchoolApi::replyPath(c.request).toStdString(), c.reply);
        // Adding 1 skips the slash, so "/surrogates/passport/user/switch" is expected as
        // "surrogates/passport/user/switch", whichever form is sent.
        EXPECT_STREQ(KWOSchoolApi::relative(c.request), c.reply + 1);
    }
}

TEST(SchoolApiTest, EveryRequestHasOnePathOfItsOwnAndAReader)
{
    std::set<std::string> paths;
    for (const KWOSchoolApi::Row &row : KWOSchoolApi::kRows) {
        SCOPED_TRACE(row.path);
        // insert().second is false for a path already in the set. The relative form is used so
        // that two rows differing only in the leading slash still collide.
        EXPECT_TRUE(paths.insert(KWOSchoolApi::relative(row.request)).second);
        EXPECT_STRNE(row.reader, "");
        // Comparing addresses also catches two rows with the same request, as the lookup can
        // return just one of them.
        EXPECT_EQ(&KWOSchoolApi::row(row.request), &row);
    }
}

} // namespace
