// A group tile reports a classmate against the local school server: the
// check, the report types, the refusals, and members and tiles that go
// while a report is pending.
#include "GroupTilesTest.h"

#include <LogCapture.h>
#include <QtTestHelpers.h>

#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace grouptilestest;

namespace {

// Both paths are written without a leading slash, which is how server().bodies() and
// server().reply() are given them here. The raw routes and the first argument of
// sglHttpRequestFinish carry the slash, so the tests put "/" in front there.
const QString kCheck = QStringLiteral("tav/learning/studentWin/user/live/group/checkReportStudent");
const QString kTypes = QStringLiteral("tav/learning/studentWin/user/live/group/getReportType");

// The successful run, driven by the mouse: the press brings up the mask, the click on its report
// button sends the check, a passed check sends the types request, and the types reply goes out
// through the list's signalShowReportWidget.
TEST_F(GroupTilesTest, ReportChecksThenFetchesTypesAndHandsOverTheMember)
{
    Strip strip(&room);
    auto user = makeMember(Member());
    strip.list.addVideoUser(user.get());
    QSignalSpy shown(&strip.list, &AGroupListWidget::signalShowReportWidget);
    testsupport::LogCapture log;

    pressTile(strip.tile(1));
    QTest::mouseClick(strip.tile(1).reportButton(), Qt::LeftButton);
    // Read straight after the click, before the test waits for a reply: the flag must go up with
    // the request itself.
    EXPECT_TRUE(strip.tile(1).isReportCheckPending());
    EXPECT_TRUE(strip.tile(1).maskWidget()->isVisible()); // until its timer
    ASSERT_TRUE(testsupport::waitForSignal(shown, 10000));
    const QJsonObject info = shown.first().at(0).toJsonObject();
    EXPECT_EQ(info.value("studentName").toString(), QStringLiteral("小舟"));
    // toInt() gives 0 for a JSON string, so the id must be handed over as a number, while the
    // check request below carries the same id as the string "8".
    EXPECT_EQ(info.value("qvzStudentId").toInt(), 8);
    // The types reply is handed on whole, with its success flag, not just its data array. No route
    // is set in this test, so the six entries are the test server's own answer.
    const QJsonObject reply = info.value("reportInfo").toObject();
    EXPECT_TRUE(reply.value("success").toBool());
    EXPECT_EQ(reply.value("data").toArray().size(), 6);
    EXPECT_FALSE(strip.tile(1).isReportCheckPending());
    EXPECT_FALSE(strip.tile(1).isReportTypePending());

    const QJsonArray checks = server().bodies(kCheck);
    ASSERT_EQ(checks.size(), 1);
    // The whole object is compared, so an extra field fails as well as an absent one.
    // reportQvzStudentId is the classmate's id, qvzStudentId the reporter's.
    EXPECT_EQ(checks.at(0).toObject(), (QJsonObject{{"qvzStudentId", "qvzStudentId-v"},
                                                    {"courseId", "courseId-v"},
                                                    {"diyLessonId", "diyLessonId-v"},
                                                    {"lessonId", "lessonId-v"},
                                                    {"reportQvzStudentId", "8"}}));
    const QJsonArray types = server().bodies(kTypes);
    ASSERT_EQ(types.size(), 1);
    EXPECT_EQ(types.at(0).toObject(), QJsonObject());
    // The other tiles heard the same replies and took none.
    EXPECT_EQ(shown.count(), 1);
    // The log has to name the method that sent the check but must not contain the login token.
    EXPECT_TRUE(log.has("AGroupItemWidget::httpCheckReportStudent"));
    EXPECT_FALSE(log.text().contains("tok-SECRET"));
}

// Each row changes the answer of one of the two requests and states which signal may follow. A
// refused check toasts its failMsg, an ended login asks for a kick-off instead, and a refusal of
// the types stays silent even when it has a failMsg.
TEST_F(GroupTilesTest, RefusedReportToastsOrEndsTheSession)
{
    struct Case
    {
        const char *name;
        QString path;
        const char *reply;
        const char *toast;
        // The code expected as the first argument of signalUserKickOff. Null here or in toast
        // means that the signal must not come at all.
        const char *kickOff;
    };
    // Code 1006 at the check kicks off without toasting its failMsg "x". Code 1003 at the types is
    // sent as a JSON number and must still arrive as the text "1003". An empty object has no
    // success field and counts as a refusal without a reason.
    const Case cases[] = {
        {"check refused", kCheck, R"({"success":false,"errorCode":"2001","failMsg":"不能重复举报"})", "不能重复举报",
         nullptr},
        {"check, login ended", kCheck, R"({"success":false,"errorCode":"1006","failMsg":"x"})", nullptr, "1006"},
        {"check, no reason", kCheck, R"({"success":false})", nullptr, nullptr},
        {"types, login ended", kTypes, R"({"success":false,"errorCode":1003})", nullptr, "1003"},
        {"types refused", kTypes, R"({"success":false,"errorCode":"2002","failMsg":"y"})", nullptr, nullptr},
        {"check, empty answer", kCheck, "{}", nullptr, nullptr},
        {"types, empty answer", kTypes, "{}", nullptr, nullptr},
    };
    for (const Case &c : cases) {
        // The types rows need a check that passes, so a refusal set for the check by an earlier
        // row must not stay in force.
        server().reset();
        server().reply(c.path, testsupport::jsonObject(c.reply));
        Strip strip(&room);
        auto user = makeMember(Member());
        strip.list.addVideoUser(user.get());
        QSignalSpy toasts(&strip.list, &AGroupListWidget::signalShowToast);
        QSignalSpy kicks(&strip.list, &AGroupListWidget::signalUserKickOff);
        QSignalSpy shown(&strip.list, &AGroupListWidget::signalShowReportWidget);
        strip.tile(1).httpCheckReportStudent();
        // Both flags are needed because a types row ends only with the second request. The wait
        // relies on the types flag going up in the same step in which the check flag goes down;
        // with a gap between them it could end too early.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return !strip.tile(1).isReportCheckPending() && !strip.tile(1).isReportTypePending();
        })) << c.name;
        EXPECT_EQ(toasts.count(), c.toast ? 1 : 0) << c.name;
        // EXPECT_EQ does not stop the test, so the count is asked again before first() is called
        // on a list that may be empty.
        if (c.toast && toasts.count()) {
            EXPECT_EQ(toasts.first().at(0).toString(), QString::fromUtf8(c.toast)) << c.name;
        }
        EXPECT_EQ(kicks.count(), c.kickOff ? 1 : 0) << c.name;
        if (c.kickOff && kicks.count()) {
            EXPECT_EQ(kicks.first().at(0).toString(), QLatin1String(c.kickOff)) << c.name;
        }
        EXPECT_EQ(shown.count(), 0) << c.name;
    }
}

// Three scenes share one server: the member is deleted, the tile is deleted, and a check fails on
// the way. Each of the first two deletes its object inside the delay of the check's answer.
TEST_F(GroupTilesTest, DeletedMemberOrTileDuringAPendingReportEndsCleanly)
{
    // The 400 ms delay keeps the request open long enough for the test to delete something before
    // the answer comes.
    const auto slowCheck = [] {
        const QJsonObject route{
            {"method", "POST"}, {"path", "/" + kCheck}, {"delayMs", 400}, {"json", QJsonObject{{"success", true}}}};
        return QJsonDocument(route).toJson(QJsonDocument::Compact).toStdString();
    };
    // Listens at the operator and not at a tile, so a reply is still noticed after the tile that
    // asked for it is gone.
    QSignalSpy replies(server().operatorObject(), SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)));
    const auto heard = [&](const QString &path) {
        for (const QList<QVariant> &args : replies)
            if (args.at(0).toString() == "/" + path)
                return true;
        return false;
    };

    // The member goes while the check is on its way: the tile waits empty,
    // the types still come and nothing opens.
    {
        ASSERT_TRUE(server().sim().addRoute(slowCheck()));
        Strip strip(&room);
        auto user = makeMember(Member());
        strip.list.addVideoUser(user.get());
        QSignalSpy shown(&strip.list, &AGroupListWidget::signalShowReportWidget);
        strip.tile(1).httpCheckReportStudent();
        // Only the owner is destroyed; nobody tells the tile by hand. It has to drop its pointer
        // itself, which the waiting text on the next line shows.
        user.reset();
        EXPECT_EQ(strip.tile(1).statusLabel()->text(), QStringLiteral("待加入"));
        // Hearing the types reply proves that the passed check still led to the second request, so
        // the zero count below is not just a report that had yet to arrive.
        ASSERT_TRUE(testsupport::waitUntil([&] { return heard(kTypes); }));
        EXPECT_FALSE(strip.tile(1).isReportTypePending());
        EXPECT_EQ(shown.count(), 0);
    }

    // The tile goes: the reply reaches nobody and asks for nothing.
    server().reset();
    // The first scene already recorded a check reply, so without this heard(kCheck) would be true
    // at once and the last wait of this scene would prove nothing.
    replies.clear();
    ASSERT_TRUE(server().sim().addRoute(slowCheck()));
    {
        auto user = makeMember(Member());
        auto tile = std::make_unique<AGroupItemWidget>(&room);
        // A tile made outside a list is given its operator by hand, otherwise it has nothing to
        // send the check with.
        tile->setHttpOperator(server().httpOperator());
        tile->setVideoUser(user.get());
        tile->httpCheckReportStudent();
        tile.reset();
        ASSERT_TRUE(testsupport::waitUntil([&] { return heard(kCheck); }));
    }
    EXPECT_EQ(server().bodies(kTypes).size(), 0);

    // A check that failed on the way leaves nothing pending, so another
    // tile's later answer opens only that tile's report.
    server().reset();
    replies.clear();
    // With "times" at 1 the first tile's check uses up the 500 answer, and the second tile's check
    // gets the server's usual one.
    const QJsonObject failing{{"method", "POST"},
                              {"path", "/" + kCheck},
                              {"status", 500},
                              {"times", 1},
                              {"json", QJsonObject{{"success", false}}}};
    ASSERT_TRUE(server().sim().addRoute(QJsonDocument(failing).toJson(QJsonDocument::Compact).toStdString()));
    TwoTeammates strip(&room);
    QSignalSpy shown(&strip.list, &AGroupListWidget::signalShowReportWidget);
    QSignalSpy toasts(&strip.list, &AGroupListWidget::signalShowToast);
    strip.tile(1).httpCheckReportStudent();
    // The failed request must clear the flag too. A tile left pending could take the answer meant
    // for the second tile and open a second report.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !strip.tile(1).isReportCheckPending(); }));
    EXPECT_EQ(toasts.count(), 0);
    strip.tile(2).httpCheckReportStudent();
    ASSERT_TRUE(testsupport::waitForSignal(shown, 10000));
    ASSERT_TRUE(testsupport::waitUntil([&] { return heard(kTypes); }));
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(shown.first().at(0).toJsonObject().value("studentName").toString(), QStringLiteral("小禾"));
    EXPECT_EQ(server().bodies(kTypes).size(), 1);
}

// Two tiles report at once: each takes only its own request's answers, in
// whatever order they come, at the check and at the types alike.
TEST_F(GroupTilesTest, TilesReportingAtOnceTakeOnlyTheirOwnAnswers)
{
    // Builds a route that answers once. A match limits it to requests whose body has those fields;
    // an empty match is left out, so the next request to the path takes the route.
    const auto route = [](const QString &path, const QJsonObject &match, int delayMs, const QJsonObject &json) {
        QJsonObject r{{"method", "POST"}, {"path", "/" + path}, {"delayMs", delayMs}, {"times", 1}, {"json", json}};
        if (!match.isEmpty())
            r.insert("bodyHas", match);
        return QJsonDocument(r).toJson(QJsonDocument::Compact).toStdString();
    };
    QSignalSpy replies(server().operatorObject(), SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)));
    const auto heard = [&](const QString &path) {
        int count = 0;
        for (const QList<QVariant> &args : replies)
            count += args.at(0).toString() == "/" + path ? 1 : 0;
        return count;
    };
    TwoTeammates strip(&room);
    QSignalSpy shown(&strip.list, &AGroupListWidget::signalShowReportWidget);
    QSignalSpy toasts(&strip.list, &AGroupListWidget::signalShowToast);
    // Sorted, so the comparison does not depend on which report opened first.
    const auto shownNames = [&] {
        QStringList names;
        for (const QList<QVariant> &args : shown)
            names << args.at(0).toJsonObject().value("studentName").toString();
        names.sort();
        return names;
    };

    // The first tile's check is answered late, after the second tile's
    // refusal.
    ASSERT_TRUE(server().sim().addRoute(route(kCheck, {{"reportQvzStudentId", "8"}}, 2000, {{"success", true}})));
    // Id 9 belongs to the second tile, whose refusal comes at once while the first tile's answer
    // is still 2000 ms away.
    ASSERT_TRUE(
        server().sim().addRoute(route(kCheck, {{"reportQvzStudentId", "9"}}, 0,
                                      {{"success", false}, {"errorCode", "2001"}, {"failMsg", "不能重复举报"}})));
    strip.tile(1).httpCheckReportStudent();
    strip.tile(2).httpCheckReportStudent();
    // One reply heard means only the refusal has come, so the first tile must still be pending.
    ASSERT_TRUE(testsupport::waitUntil([&] { return heard(kCheck) == 1; }));
    EXPECT_EQ(toasts.count(), 1) << "both tiles took the refusal";
    EXPECT_TRUE(strip.tile(1).isReportCheckPending()) << "the other tile's answer settled this tile's check";
    EXPECT_FALSE(strip.tile(2).isReportCheckPending());
    ASSERT_TRUE(shown.wait(10000));
    EXPECT_EQ(shownNames(), QStringList{QStringLiteral("小舟")});
    EXPECT_EQ(toasts.count(), 1);

    // Both checks pass; the first types request is answered late, after the
    // second.
    server().reset();
    replies.clear();
    shown.clear();
    // The single late route goes to whichever types request comes first; the other gets the usual
    // answer at once. The first reply heard is therefore the later request's, and just one report
    // may be open by then.
    ASSERT_TRUE(server().sim().addRoute(
        route(kTypes, {}, 2000, {{"success", true}, {"data", QJsonArray{QJsonObject{{"id", 1}}}}})));
    strip.tile(1).httpCheckReportStudent();
    strip.tile(2).httpCheckReportStudent();
    ASSERT_TRUE(testsupport::waitUntil([&] { return heard(kTypes) == 1; }));
    EXPECT_EQ(shown.count(), 1) << "one answer opened two reports";
    ASSERT_TRUE(testsupport::waitUntil([&] { return heard(kTypes) == 2; }));
    EXPECT_EQ(shownNames(), (QStringList{QStringLiteral("小禾"), QStringLiteral("小舟")}));
    EXPECT_FALSE(strip.tile(1).isReportTypePending());
    EXPECT_FALSE(strip.tile(2).isReportTypePending());
}

// The tile changes hands while its report is on the way: the report does
// not open for the member who is on the tile now.
TEST_F(GroupTilesTest, AReportOpensForNoOtherMemberThanTheOneAskedFor)
{
    const QJsonObject slowCheck{
        {"method", "POST"}, {"path", "/" + kCheck}, {"delayMs", 400}, {"json", QJsonObject{{"success", true}}}};
    // Two ways to change hands: the member is deleted and the list fills the empty tile, or the
    // next member is set over the one still there.
    for (const bool left : {true, false}) {
        SCOPED_TRACE(left ? "the member left and another took his tile" : "another member was put on the tile");
        server().reset();
        ASSERT_TRUE(server().sim().addRoute(QJsonDocument(slowCheck).toJson(QJsonDocument::Compact).toStdString()));
        Strip strip(&room);
        auto asked = makeMember(Member());
        auto next = makeMember(TwoTeammates::secondMember());
        strip.list.addVideoUser(asked.get());
        QSignalSpy shown(&strip.list, &AGroupListWidget::signalShowReportWidget);
        strip.tile(1).httpCheckReportStudent();
        if (left) {
            asked.reset();
            strip.list.addVideoUser(next.get());
        } else {
            strip.tile(1).setVideoUser(next.get());
        }
        ASSERT_EQ(strip.tile(1).videoUser(), next.get());
        // The types request goes out even though the member has changed. Waiting for it first
        // matters: the types flag is also down before the check is answered, so the next wait
        // alone would pass at once.
        ASSERT_TRUE(testsupport::waitUntil([&] { return server().bodies(kTypes).size() == 1; }));
        ASSERT_TRUE(testsupport::waitUntil([&] { return !strip.tile(1).isReportTypePending(); }));
        EXPECT_EQ(shown.count(), 0);
    }
}

} // namespace
