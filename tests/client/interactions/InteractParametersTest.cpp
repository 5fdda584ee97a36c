// The page and public parameters built from the application properties.
#include "interactions/InteractParameters.h"

#include <QCoreApplication>
#include <QVariant>
#include <gtest/gtest.h>

namespace {

// Checks the parameters that InteractParameters builds for an exercise page out of properties
// stored on the application object. The fixture writes this table to the application before a test
// and clears the same names after it, so a test can change a listed property without affecting the
// next one. The tests then compare the page map, the public JSON object and the live type with
// literal values, changing single properties where a rule depends on them.
const std::pair<const char *, const char *> kProperties[] = {
    {"courseId", "c-1"},      {"studentShowName", "Lin"}, {"tutorName", "Tu"},     {"className", "Class A"},
    {"courseName", "Maths"},  {"lessonName", "L1"},       {"tutorId", "t-9"},      {"classId", "cl-3"},
    {"lessonId", "l-7"},      {"diyLessonId", "d-2"},     {"qvzStudentId", "q-5"}, {"ryId", "ry-8"},
    {"userLectureId", "u-4"}, {"pkGroupCode", "g-6"},     {"groupName", "Blue"},   {"courseTypeFlag", "1"},
    {"OSInfo", "Debian 12"},  {"appVersion", "3.2.1"},    {"netType", "wifi"},     {"studentPhone", "13800000000"},
    {"roomId", "r-11"},       {"parentRoomId", "pr-12"},  {"deviceId", "dev-1"},   {"clientIp", "10.0.0.2"},
    {"institutionId", "24"},
};

class InteractParametersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const auto &p : kProperties)
            qApp->setProperty(p.first, QString::fromUtf8(p.second));
    }
    void TearDown() override
    {
        // An invalid QVariant removes a dynamic property altogether. Only names in the table are
        // cleared, so a test that sets another property has to remove it itself.
        for (const auto &p : kProperties)
            qApp->setProperty(p.first, QVariant());
    }
};

} // namespace

TEST_F(InteractParametersTest, PageParametersHoldTheBuiltKeysWithTheCallersOverrides)
{
    // The whole map is compared, so an extra key fails as well as a missing one. Several keys
    // differ from their property: studentShowName arrives as studentName, ryId as studentId,
    // pkGroupCode as groupCode, and OSInfo fills both platform and osVersion.
    const QVariantMap expected{
        {"courseId", "c-1"},
        {"studentName", "Lin"},
        {"tutorName", "Tu"},
        {"className", "Class A"},
        {"courseName", "Maths"},
        {"lessonName", "L1"},
        {"tutorId", "t-9"},
        {"classId", "cl-3"},
        {"lessonId", "l-7"},
        {"diyLessonId", "d-2"},
        {"qvzStudentId", "q-5"},
        {"studentId", "ry-8"},
        {"userLectureId", "u-4"},
        {"groupCode", "g-6"},
        {"groupName", "Blue"},
        {"courseType", "1"},
        {"platform", "Debian 12"},
        {"osVersion", "Debian 12"},
        {"versionnum", "3.2.1"},
        {"deviceModel", "windows"},
        {"brand", "windows"},
        {"networkType", "wifi"},
        {"studentPhone", "13800000000"},
        {"roomId", "r-11"},
        {"parentRoomId", "pr-12"},
        {"institutionId", "24"},
    };
    EXPECT_EQ(InteractParameters::buildParaData(), expected);

    const QVariantMap nested{{"level", 2}};
    // The caller's roomId replaces r-11 from the properties, and a nested map must come through
    // still as a map.
    const QVariantMap merged = InteractParameters::buildParaData({{"roomId", "caller-room"}, {"extra", nested}});
    EXPECT_EQ(merged.value("roomId").toString(), QString("caller-room"));
    EXPECT_EQ(merged.value("extra").toMap(), nested);
    EXPECT_EQ(merged.value("courseId").toString(), QString("c-1"));

    // An unset property gives an empty text, not a missing key.
    qApp->setProperty("groupName", QVariant());
    const QVariantMap unset = InteractParameters::buildParaData();
    // Reading a missing key would also give an empty text, so the key's presence has to be checked
    // separately.
    ASSERT_TRUE(unset.contains("groupName"));
    EXPECT_EQ(unset.value("groupName").toString(), QString());
}

TEST_F(InteractParametersTest, InstitutionDecidesTheKeyAndTheAppId)
{
    // The text "24" and the number 24 must count alike, while "x24" shows that merely containing
    // 24 is not enough.
    const struct
    {
        QVariant institution;
        bool hasKey;
        const char *appId;
    } cases[] = {
        {QString("24"), true, "ryedu"}, {24, true, "ryedu"}, {QString("23"), false, "kwo"}, {QString(), false, "kwo"},
        {QString("x24"), false, "kwo"},
    };
    for (const auto &c : cases) {
        qApp->setProperty("institutionId", c.institution);
        const QString label = c.institution.toString();
        EXPECT_EQ(InteractParameters::buildParaData().contains("institutionId"), c.hasKey) << qPrintable(label);
        EXPECT_EQ(InteractParameters::buildPublicParameters(3).value("appId").toString(), QString(c.appId))
            << qPrintable(label);
    }
}

TEST_F(InteractParametersTest, LiveTypeFollowsTheCourseFlagUnlessAQuestionWindowIsNotLive)
{
    // The flag is matched as text: "1" gives 1, but "01" gives 3, as does an empty flag. A
    // question window that is not live gives 2 whatever the flag.
    const struct
    {
        const char *flag;
        bool questionNotLive;
        int liveType;
    } cases[] = {
        {"1", false, 1}, {"2", false, 3}, {"", false, 3}, {"01", false, 3},
        {"1", true, 2},  {"2", true, 2},  {"", true, 2},
    };
    for (const auto &c : cases) {
        qApp->setProperty("courseTypeFlag", QString::fromUtf8(c.flag));
        EXPECT_EQ(InteractParameters::liveType(c.questionNotLive), c.liveType) << c.flag << " " << c.questionNotLive;
    }
}

TEST_F(InteractParametersTest, PublicParametersCarryTheUserAndTheDevice)
{
    // Here platform is the fixed text "windows", unlike the page map, where it comes from OSInfo.
    const QJsonObject common{{"imei", "dev-1"},
                             {"appVersion", "3.2.1"},
                             {"osVersion", "Debian 12"},
                             {"platform", "windows"},
                             {"clientIp", "10.0.0.2"}};
    const QJsonObject web = InteractParameters::buildPublicParameters(1);
    // Comparing the whole object also proves that no logId key appears when no log id is passed.
    // The userId comes from qvzStudentId, not from ryId.
    EXPECT_EQ(
        web, (QJsonObject{
                 {"appId", "ryedu"}, {"businessId", "zezuz"}, {"liveType", 1}, {"userId", "q-5"}, {"common", common}}));

    // The log id is passed by address, so it needs a named variable that lives through the call.
    const QString logId = "log-77";
    const QJsonObject question = InteractParameters::buildPublicParameters(2, &logId);
    EXPECT_EQ(question.value("logId").toString(), logId);
    EXPECT_EQ(question.value("liveType").toInt(), 2);
}
