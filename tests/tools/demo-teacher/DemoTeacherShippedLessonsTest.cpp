// The lesson scripts shipped with the demo: each fits the school data of
// its course.
#include "DemoTeacherTest.h"

#include "../../sdk/rycommon/WaitFor.h"

#include <QJsonObject>

#include <map>
#include <set>
#include <thread>

using namespace demoteachertest;

namespace {

// The shipped demo lesson: it loads, stays under two minutes with the vote
// early, holds every interaction of the demo, and seats the teacher where
// each platform's live resources put the client.
TEST_F(DemoTeacherTest, TheShippedLessonFitsTheDemo)
{
    const std::string path = std::string(KWO_SOURCE_DIR) + "/tools/school-sim/data/lessons/demo-lesson.json";
    ASSERT_TRUE(teacher.start(KWO_DEMO_TEACHER_PROGRAM, arguments(path), dir.file("teacher.err")));
    EXPECT_EQ(teacher.readLine(kWait), "demo-teacher ready");
    EXPECT_EQ(teacher.terminate(kWait), 0);

    const Json::Value lesson = parseJson(readAll(path));
    const Json::Value &steps = lesson["steps"];
    ASSERT_TRUE(steps.isArray() && !steps.empty());
    EXPECT_LT(steps[steps.size() - 1]["at"].asInt(), 120000);
    std::map<int, int> firstAt;
    for (const Json::Value &step : steps)
        if (step.isMember("code") && !firstAt.count(step["code"].asInt()))
            firstAt[step["code"].asInt()] = step["at"].asInt();
    // Class on, vote (and the answer card), red packet, praise, link-mic, class off.
    for (int code : {1000001, 1000005, 1000007, 1000013, 1000017, 1000002})
        EXPECT_TRUE(firstAt.count(code)) << code;
    EXPECT_GE(firstAt[1000005], 10000);
    EXPECT_LE(firstAt[1000005], 15000);
    EXPECT_TRUE(lesson["notes"].isArray());

    // Where the client sits per platform (see tools/demo-teacher/README.md).
    const auto resource = [](const std::string &file) {
        const Json::Value routes = parseJson(readAll(std::string(KWO_SOURCE_DIR) + "/tools/school-sim/demo/" + file));
        for (const Json::Value &route : routes["routes"])
            if (route["path"].asString() == "/live/getResources")
                return route["json"]["data"]["liveSolution"]["resources"][0];
        return Json::Value();
    };
    const Json::Value &seats = lesson["rtc"]["platforms"];
    const Json::Value tencent = resource("routes/70-live-room.json");
    EXPECT_EQ(seats["rtc_tencent"]["app"].asString(), tencent["sdkAppId"].asString());
    EXPECT_EQ(seats["rtc_tencent"]["room"].asString(), std::to_string(tencent["roomId"].asInt()));
    const Json::Value huawei = resource("platforms/rtc_huawei/70-live-resources.json");
    EXPECT_EQ(seats["rtc_huawei"]["app"].asString(), huawei["sdkAppId"].asString());
    EXPECT_EQ(seats["rtc_huawei"]["room"].asString(), std::to_string(huawei["roomId"].asInt()));
    const Json::Value xylink = resource("platforms/svc_xylink/70-live-resources.json");
    EXPECT_EQ(seats["svc_xylink"]["app"].asString(), xylink["enterpriseId"].asString());
    EXPECT_EQ(seats["svc_xylink"]["room"].asString(), xylink["xyLinkRoomId"].asString());
    EXPECT_FALSE(seats.isMember("rtc_agora"));
    for (const char *platform : {"rtc_tencent", "rtc_huawei", "svc_xylink"})
        EXPECT_TRUE(seats[platform]["user"].asString().find("tav_t") != std::string::npos) << platform;
}

// The route of a method and path in a route file of the demo data (the
// first with that bodyHas/query member when one is named).
Json::Value demoRoute(const std::string &file, const std::string &path, const char *scope = nullptr,
                      const std::string &value = std::string())
{
    const Json::Value routes = parseJson(readAll(std::string(KWO_SOURCE_DIR) + "/tools/school-sim/" + file));
    for (const Json::Value &route : routes["routes"]) {
        if (route["path"].asString() != path)
            continue;
        if (!scope)
            return route;
        const Json::Value &values = route[scope];
        if (values.isObject() && values[values.isMember("courseId") ? "courseId" : "roomId"].asString() == value)
            return route;
    }
    return Json::Value();
}

// The group-class lesson: it loads and plays from its own course's entry;
// together with the demo lesson it sends every classroom code the window
// acts on (the bridge also registers 1000100, which the window leaves
// alone); its course is on the student's list in the cartoon layout with a
// group lesson's parameters, and its teacher sits in the room that the
// lesson's live resources give.
TEST_F(DemoTeacherTest, TheShippedGroupLessonFitsItsCourse)
{
    const std::string lessons = std::string(KWO_SOURCE_DIR) + "/tools/school-sim/data/lessons/";
    ASSERT_TRUE(
        teacher.start(KWO_DEMO_TEACHER_PROGRAM, arguments(lessons + "group-lesson.json"), dir.file("teacher.err")));
    EXPECT_EQ(teacher.readLine(kWait), "demo-teacher ready") << readAll(dir.file("teacher.err"));
    EXPECT_EQ(teacher.terminate(kWait), 0);

    const Json::Value demo = parseJson(readAll(lessons + "demo-lesson.json"));
    const Json::Value group = parseJson(readAll(lessons + "group-lesson.json"));
    std::set<int> sent;
    for (const Json::Value *lesson : {&demo, &group}) {
        for (const Json::Value &step : (*lesson)["steps"])
            if (step.isMember("code"))
                sent.insert(step["code"].asInt());
        sent.insert((*lesson)["raisedHand"]["code"].asInt());
    }
    const std::set<int> windowCodes{1000001, 1000002, 1000003, 1000004, 1000005, 1000006, 1000007, 1000008, 1000009,
                                    1000010, 1000011, 1000012, 1000013, 1000014, 1000015, 1000016, 1000017, 1000018,
                                    1000019, 1000020, 1000021, 1000029, 1000030, 1000031, 1000032, 1000033, 1000034,
                                    1000035, 1000037, 1000038, 1000039, 1000101, 1000102, 1000103, 1000104, 1000105,
                                    1000106, 1050001, 1050002, 1050003, 1050005, 1050008, 1050009};
    ASSERT_EQ(windowCodes.size(), 43u);
    EXPECT_EQ(sent, windowCodes);

    // Each lesson on its own course and topics.
    const std::string course = group["lesson"]["courseId"].asString();
    EXPECT_EQ(demo["lesson"]["courseId"].asString(), "9001");
    EXPECT_NE(course, demo["lesson"]["courseId"].asString());
    EXPECT_NE(group["lesson"]["topics"]["publish"].asString(), demo["lesson"]["topics"]["publish"].asString());

    const std::string base = "/tav/learning/studentWin/";
    const std::string routes = "demo/lessons/group/73-group-lesson.json";
    bool listed = false;
    const Json::Value list = demoRoute(routes, base + "user/course/v2/all");
    for (const Json::Value &card : list["json"]["data"]["userCourseList"])
        if (std::to_string(card["courseId"].asInt()) == course) {
            listed = true;
            EXPECT_EQ(card["nextLesson"]["lessonLiveStatus"].asInt(), 2) << "the lesson is not running";
            EXPECT_EQ(card["nextLesson"]["liveCartoonMode"].asInt(), 1);
        }
    EXPECT_TRUE(listed) << "the group course is not on the student's list";
    const Json::Value init = demoRoute(routes, base + "user/live/init", "bodyHas", course)["json"]["data"];
    EXPECT_EQ(init["courseLessonDto"]["liveMode"].asInt(), 306);
    EXPECT_EQ(init["courseLessonDto"]["liveCartoonMode"].asInt(), 1);
    const int room = group["lesson"]["roomId"].asInt();
    EXPECT_EQ(init["teacherLiveRoomSignDto"]["roomId"].asInt(), room);
    const Json::Value live = demoRoute(routes, "/live/getResources", "query",
                                       std::to_string(room))["json"]["data"]["liveSolution"]["resources"][0];
    const Json::Value &seat = group["rtc"]["platforms"]["rtc_tencent"];
    EXPECT_EQ(seat["app"].asString(), live["sdkAppId"].asString());
    EXPECT_EQ(seat["room"].asString(), std::to_string(live["roomId"].asInt()));
    EXPECT_NE(seat["user"].asString().find("tav_t"), std::string::npos);
    // The client logs into the assistant's room; the lecturer's room is its
    // parent, through which the client joins the lecturer's room. The
    // group's own room comes with the group's resources.
    const std::string assistantRoom = std::to_string(init["assistantLiveRoomSignDto"]["roomId"].asInt());
    const Json::Value info = demoRoute(routes, "/room/getRoomInfo", "query", assistantRoom)["json"]["data"];
    EXPECT_EQ(info["room"]["parentRoomId"].asInt(), room);
    EXPECT_EQ(info["parentRoom"]["id"].asInt(), room);
    EXPECT_EQ(info["parentRoom"]["enableVideo"].asInt(), 1);
    const std::string groupRoom = std::to_string(
        demoRoute(routes, "/live/getGroupResources")["json"]["data"]["live"]["roomId"].asInt());
    std::set<std::string> classmates;
    const Json::Value members = demoRoute(routes, base + "user/live/group/getGroupStudent")["json"]["data"];
    for (const Json::Value &member : members["resultList"])
        if (member["qvzStudentId"].asString() != "30001")
            classmates.insert("tav_s_" + member["qvzStudentId"].asString());
    EXPECT_EQ(classmates.size(), 2u);
    // The others on camera: the assistant (camera and screen) in the
    // assistant's room, the classmates of the student's group in the
    // group's room or the lecturer's, under live uids that the SDK reads as
    // theirs (the user id between the first and the last "_"); each joins
    // at a step and leaves at a later one.
    std::set<std::string> seen;
    for (const Json::Value &other : group["rtc"]["others"]) {
        const std::string name = other["name"].asString();
        SCOPED_TRACE(name);
        const Json::Value &place = other["platforms"]["rtc_tencent"];
        EXPECT_EQ(place["app"].asString(), live["sdkAppId"].asString());
        const std::string user = place["user"].asString();
        if (user.find("tav_a_") == 0) {
            EXPECT_EQ(place["room"].asString(), assistantRoom);
            EXPECT_TRUE(other["share"].asBool()) << "the assistant's room shows the shared screen";
        } else {
            EXPECT_TRUE(place["room"].asString() == groupRoom || place["room"].asString() == std::to_string(room))
                << place["room"].asString();
            const size_t first = user.find('_');
            const size_t last = user.rfind('_');
            ASSERT_TRUE(first != std::string::npos && last > first) << user;
            EXPECT_TRUE(classmates.count(user.substr(first + 1, last - first - 1))) << user;
            seen.insert(user.substr(first + 1, last - first - 1));
        }
        int joinedAt = -1;
        int leftAt = -1;
        for (const Json::Value &step : group["steps"]) {
            if (!step["rtc"].isObject())
                continue;
            for (const Json::Value &who : step["rtc"]["join"])
                if (who.asString() == name && joinedAt < 0)
                    joinedAt = step["at"].asInt();
            for (const Json::Value &who : step["rtc"]["leave"])
                if (who.asString() == name)
                    leftAt = step["at"].asInt();
        }
        EXPECT_GE(joinedAt, 0) << "never on camera";
        EXPECT_GT(leftAt, joinedAt) << "never off camera again";
    }
    EXPECT_EQ(seen, classmates) << "a classmate of the group is never on camera";
}

} // namespace
