/*
 * Checks the diamonds that fly to the gold counter and the parameters handed to a game page. The
 * flight tests look at the labels a flight puts directly into the area, move the animation's clock
 * by hand instead of waiting, and then flush deferred deletions before counting what is left. The
 * page test fills application properties with recognisable values and compares the resulting JSON,
 * including whether a value is text or a number.
 */
#include "classroom/GamePageLoader.h"
#include "classroom/GoldFlyAnimation.h"

#include <trellis/ABorderLabel.h>
#include "interactions/AGoldWidget.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Direct children only, so labels nested inside other widgets of the area are not counted as
// flying diamonds.
QList<ABorderLabel *> diamonds(const QWidget &area)
{
    return area.findChildren<ABorderLabel *>(QString(), Qt::FindDirectChildrenOnly);
}

// deleteLater only posts an event, and these tests run no event loop that would handle it. The
// null receiver means the events of all objects.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(GoldFlyAnimation, AtMostFiveDiamondsFlyWithTheirTablesAndLeaveWhenLanded)
{
    QWidget area;
    QObject owner;
    const QPoint start(300, 400), end(900, 20);
    struct Case
    {
        int count;
        // Expected durations in launch order; their number is also the expected number of
        // diamonds, so asking for 7 must give 5.
        QList<int> durations;
    } cases[] = {{3, {700, 600, 800}}, {7, {700, 600, 800, 700, 800}}};
    for (const Case &c : cases) {
        // A QPointer turns null if the group deletes itself at the end of the flight, which the
        // check after landing relies on.
        QPointer<QParallelAnimationGroup> group = GoldFlyAnimation::start(&area, start, end, c.count,
                                                                          GoldFlyAnimation::defaultDurations(),
                                                                          GoldFlyAnimation::defaultOffsets(), &owner);
        ASSERT_TRUE(group);
        ASSERT_EQ(diamonds(area).size(), c.durations.size()) << c.count;
        for (int i = 0; i < group->animationCount(); ++i) {
            auto *move = qobject_cast<QPropertyAnimation *>(group->animationAt(i));
            ASSERT_TRUE(move);
            EXPECT_EQ(move->duration(), c.durations.at(i));
            EXPECT_EQ(move->keyValueAt(0).toPoint(), start);
            // A tenth of the way through, each diamond is at the start plus its own offset: they
            // spread out first and then converge on the end point.
            EXPECT_EQ(move->keyValueAt(0.1).toPoint(), start + GoldFlyAnimation::defaultOffsets().at(i));
            EXPECT_EQ(move->endValue().toPoint(), end);
            EXPECT_EQ(move->easingCurve().type(), QEasingCurve::InCubic);
        }
        // Landed: every diamond and its animation go; the group stays.
        group->setCurrentTime(group->duration());
        // Two rounds, so that deletions posted while the first one ran are carried out too.
        flushDeletes();
        flushDeletes();
        EXPECT_TRUE(diamonds(area).isEmpty());
        ASSERT_TRUE(group);
        EXPECT_EQ(group->animationCount(), 0);
        // The group outlives its flight and the owner lives until the test ends, so it is removed
        // before the next case.
        delete group;
    }
}

TEST(GoldFlyAnimation, ALandedDiamondCoversTheGoldCounterIcon)
{
    // The diamond's picture, from the team competition's pictures.
    QDir::addSearchPath(QStringLiteral("imageDir"), QString::fromUtf8(KWO_GROUP_IMAGES));
    QWidget area;
    area.resize(600, 300);
    auto *gold = new AGoldWidget(&area);
    gold->move(480, 12);
    area.show();
    const QRect icon(gold->goldIcon()->mapTo(&area, QPoint(0, 0)), gold->goldIcon()->size());
    ASSERT_FALSE(icon.isEmpty());

    QObject owner;
    // The counter gives its icon's position in global coordinates, while the flight works in those
    // of the area.
    const QPoint end = area.mapFromGlobal(gold->goldIconPos());
    auto *group = GoldFlyAnimation::start(&area, QPoint(60, 240), end, 1, {400}, {QPoint(0, -40)}, &owner);
    ASSERT_NE(group, nullptr);
    // Paused, so that the clock stands where the next line puts it. At the full 400 ms the diamond
    // would already be removed, hence 399.
    group->pause();
    group->setCurrentTime(group->duration() - 1); // the last frame before the diamond goes
    QList<ABorderLabel *> flying = diamonds(area);
    ASSERT_EQ(flying.size(), 1);
    const QRect landed = flying.first()->geometry();
    EXPECT_EQ(landed.size(), QSize(49, 40)) << "the diamond's picture was not read";
    // The flight is not quite over: on the cubic curve 399 of 400 ms is 0.9975 cubed, about 0.9925
    // of the way, which leaves the label a few pixels short of its end.
    EXPECT_LE((landed.topLeft() - end).manhattanLength(), 8);
    EXPECT_TRUE(icon.contains(landed.center())) << "the diamond's centre lands off the counter's icon";

    const QString folder = QString::fromUtf8(KWO_CLASSROOM_SCREENSHOTS);
    QDir().mkpath(folder);
    EXPECT_TRUE(area.grab().save(folder + QStringLiteral("/goldLanding.png")));
    delete group;
}

TEST(GoldFlyAnimation, DeletingARunningFlightTakesItsDiamondsAlong)
{
    QWidget area;
    QObject owner;
    auto *group = GoldFlyAnimation::start(&area, QPoint(), QPoint(50, 50), 4, GoldFlyAnimation::defaultDurations(),
                                          GoldFlyAnimation::defaultOffsets(), &owner);
    ASSERT_EQ(diamonds(area).size(), 4);
    // Deleted before it has landed, so the diamonds have to go with the group and not through the
    // end of their animations.
    delete group;
    flushDeletes();
    EXPECT_TRUE(diamonds(area).isEmpty());
    // With nothing to fly, or no area to fly in, the caller gets null instead of an empty group
    // and has to check for it.
    EXPECT_EQ(GoldFlyAnimation::start(&area, QPoint(), QPoint(), 0, GoldFlyAnimation::defaultDurations(),
                                      GoldFlyAnimation::defaultOffsets(), &owner),
              nullptr);
    EXPECT_EQ(GoldFlyAnimation::start(nullptr, QPoint(), QPoint(), 2, GoldFlyAnimation::defaultDurations(),
                                      GoldFlyAnimation::defaultOffsets(), &owner),
              nullptr);
}

TEST(GamePageLoader, ParametersCarryTheLessonAndTheExerciseAsText)
{
    const QStringList names{"courseId",    "tutorName", "className",     "tutorId", "teacherId",    "classId",
                            "diyLessonId", "roomId",    "userLectureId", "ryId",    "qvzStudentId", "studentShowName"};
    // Each value contains the name of its property, so a field filled from the wrong property is
    // visible in the comparison.
    for (const QString &name : names)
        qApp->setProperty(name.toLatin1().constData(), name + "-value");
    // Both are set as numbers, but the page expects the course type as the text "1" and the gold
    // as the number 12.
    qApp->setProperty("courseTypeFlag", 1);
    qApp->setProperty("lessonGoldNum", 12);
    const QJsonObject exercise{{"exciseId", 501}, {"source", 4}, {"exciseLogId", "9001"}};
    for (int playType : {1, 2}) {
        // Compared as JSON because there "4" and 4 differ: the exercise's numeric source 4 has to
        // arrive as text, while playType stays a number.
        const QJsonObject params = QJsonObject::fromVariantMap(GamePageLoader::parameters(exercise, playType));
        // The lesson's values under the names of their properties, the exercise's under the page's own.
        QJsonObject page{{"questionId", "501"}, {"source", "4"},      {"logId", "9001"},
                         {"courseType", "1"},   {"diamondCount", 12}, {"playType", playType}};
        for (const char *name : {"courseId", "tutorName", "className", "tutorId", "teacherId", "classId", "diyLessonId",
                                 "roomId", "userLectureId"})
            page.insert(name, QString::fromLatin1(name) + "-value");
        EXPECT_EQ(params.value("pageData").toObject(), page);
        // The page's studentId is taken from "ryId"; the "qvzStudentId" property travels under its
        // own name.
        EXPECT_EQ(params.value("userInfo").toObject(), QJsonObject({{"studentId", "ryId-value"},
                                                                    {"qvzStudentId", "qvzStudentId-value"},
                                                                    {"studentName", "studentShowName-value"}}));
    }
    // Without its first two arguments the page is not opened, and the caller learns it from the
    // return value.
    EXPECT_FALSE(GamePageLoader::open(nullptr, nullptr, exercise, 1, QSize(100, 100)));
}
