// The web interaction window's reactions that need no page: gold from a
// game's diamonds, closing by the page or the close button, and the dots of
// the homework page; and where its owner puts it.
#include "interactions/AWebInteractWidget.h"
#include "interactions/InteractWindowGeometry.h"
#include "interactions/LessonGold.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QVariant>
#include <gtest/gtest.h>

namespace {

// The window is a member, so each test gets a new one, and it is still there while TearDown runs.
// The properties belong to the application object and are cleared so that gold or ids from one
// test do not reach the next.
class AWebInteractWidgetTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (const char *name : {"lessonGoldNum", "courseId", "diyLessonId", "qvzStudentId", "tutorId"})
            qApp->setProperty(name, QVariant());
    }

    // No browser manager: setUrl only keeps the address.
    AWebInteractWidget window{nullptr};
};

} // namespace

TEST_F(AWebInteractWidgetTest, GameDiamondsAddToTheLessonGold)
{
    // gold is the total after the call, from a start of 10. The bound itself is accepted, so 10000
    // gives 10010, while 10001 adds nothing at all instead of being cut down to 10000. Numeric
    // text counts as its number; text that is no number, and broken or missing JSON, leaves the
    // total alone.
    const struct
    {
        const char *name;
        QVariantList arguments;
        int gold;
    } cases[] = {
        {"number", {QString("{\"coinsCount\":5}")}, 15},
        {"numeric text", {QString("{\"coinsCount\":\"5\"}")}, 15},
        {"word", {QString("{\"coinsCount\":\"five\"}")}, 10},
        {"missing", {QString("{}")}, 10},
        {"not json", {QString("coins 5")}, 10},
        {"no argument", {}, 10},
        {"negative", {QString("{\"coinsCount\":-500}")}, 10},
        {"beyond the bound", {QString("{\"coinsCount\":10001}")}, 10},
        {"huge", {QString("{\"coinsCount\":1e20}")}, 10},
        {"the bound", {QString("{\"coinsCount\":10000}")}, 10010},
        {"none", {QString("{\"coinsCount\":0}")}, 10},
    };
    for (const auto &c : cases) {
        qApp->setProperty("lessonGoldNum", 10);
        // Each case a game of its own.
        window.setParaData(QVariantMap{{"pageData", QVariantMap{{"logId", QString("log-") + c.name}}}});
        // Gains are counted per game, so with a shared logId the earlier cases would use up part
        // of what the later ones may add.
        window.slotInvokeMethodNotify("onGameDiamonds", c.arguments);
        EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), c.gold) << c.name;
    }
    qApp->setProperty("lessonGoldNum", 10);
    window.slotInvokeMethodNotify("ongamediamonds", {QString("{\"coinsCount\":5}")});
    EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), 10) << "a name differing in case was obeyed";
}

// A game that repeats its report adds at most the bound in a lesson, however
// often it calls; another game, or the same one in the next lesson, adds again.
TEST_F(AWebInteractWidgetTest, AGamesRepeatedDiamondsStayWithinTheBoundOfOnePage)
{
    qApp->setProperty("diyLessonId", "d-1");
    qApp->setProperty("lessonGoldNum", 10);
    const QVariantList report{QString("{\"coinsCount\":10000}")};
    window.setParaData(QVariantMap{{"pageData", QVariantMap{{"logId", "game-1"}}}});
    // A first report of 4000 followed by repeated ones of 10000 must still end exactly on
    // MaxPageGain, so the limit applies to the running sum and not to each report.
    window.slotInvokeMethodNotify("onGameDiamonds", {QString("{\"coinsCount\":4000}")});
    for (int call = 0; call < 300; ++call)
        window.slotInvokeMethodNotify("onGameDiamonds", report);
    EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), 10 + LessonGold::MaxPageGain);

    window.setParaData(QVariantMap{{"pageData", QVariantMap{{"logId", "game-2"}}}});
    window.slotInvokeMethodNotify("onGameDiamonds", {QString("{\"coinsCount\":7}")});
    EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), 10 + LessonGold::MaxPageGain + 7);

    // game-1 used up its allowance in lesson d-1. Under a new diyLessonId the same logId starts
    // again, so its 5 is added to the gold that is set to 0 here.
    qApp->setProperty("diyLessonId", "d-2");
    qApp->setProperty("lessonGoldNum", 0);
    window.setParaData(QVariantMap{{"pageData", QVariantMap{{"logId", "game-1"}}}});
    window.slotInvokeMethodNotify("onGameDiamonds", {QString("{\"coinsCount\":5}")});
    EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), 5);
}

TEST_F(AWebInteractWidgetTest, ClosingTellsTheOwnerOnlyOnTheHomeworkPage)
{
    qApp->setProperty("courseId", "c-1");
    qApp->setProperty("diyLessonId", "d-2");
    qApp->setProperty("qvzStudentId", "q-3");
    qApp->setProperty("tutorId", "t-4");
    const QJsonObject dotValue{
        {"courseId", "c-1"}, {"diyLessonId", "d-2"}, {"qvzStudentId", "q-3"}, {"tutorId", "t-4"}};
    // The homework page is known by its path: a query after it does not matter, but the letter
    // case does.
    const struct
    {
        const char *url;
        bool homework;
    } cases[] = {
        {"http://127.0.0.1:1/push_homework?x=1", true},
        {"http://127.0.0.1:1/ranking", false},
        {"http://127.0.0.1:1/PUSH_HOMEWORK", false},
    };
    for (const auto &c : cases) {
        // The page closes itself: the diamonds are refreshed while the
        // window is still up, then it hides.
        window.setUrl(c.url);
        window.showLoading();
        QVector<bool> visibleAtSignal;
        const auto connection = QObject::connect(&window, &AWebInteractWidget::signalUpdateDiamonds,
                                                 [&] { visibleAtSignal.append(window.isVisible()); });
        QSignalSpy dots(&window, &AWebInteractWidget::sigAddDot);
        window.slotInvokeMethodNotify("onClose", {});
        // The lambda writes to a vector that lives for one turn of the loop. Left connected, it
        // would write to a destroyed vector when the next address is closed.
        QObject::disconnect(connection);
        EXPECT_EQ(visibleAtSignal, c.homework ? QVector<bool>{true} : QVector<bool>{}) << c.url;
        EXPECT_FALSE(window.isVisible()) << c.url;
        EXPECT_TRUE(window.url().isEmpty()) << c.url;
        // A page that closes itself sends no dot, not even on the homework page; dots belong to
        // the buttons tried next.
        EXPECT_TRUE(dots.isEmpty()) << c.url;

        // The loading page's buttons: close and refresh dots on homework only.
        for (const auto &button : {std::make_pair(&AWebInteractWidget::slotClose, "KWOZXJSDZXZB_145"),
                                   std::make_pair(&AWebInteractWidget::slotRefresh, "KWOZXJSDZXZB_146")}) {
            // Closing empties the address and hides the window, so both are set up again before
            // each button.
            window.setUrl(c.url);
            window.showLoading();
            QSignalSpy buttonDots(&window, &AWebInteractWidget::sigAddDot);
            (window.*button.first)();
            ASSERT_EQ(buttonDots.size(), c.homework ? 1 : 0) << c.url << " " << button.second;
            if (c.homework) {
                EXPECT_EQ(buttonDots.at(0).at(0).toString(), QString(button.second));
                EXPECT_EQ(QJsonDocument::fromJson(buttonDots.at(0).at(1).toString().toUtf8()).object(), dotValue);
            }
        }
        // Refresh comes second in the list, so what is seen here is the state it leaves behind.
        EXPECT_TRUE(window.isVisible()) << "refresh closed the window";
    }
}

TEST(InteractWindowGeometryTest, WindowCoversItsContainerTimesTheScaleFactor)
{
    QWidget container;
    AWebInteractWidget window(nullptr, &container);
    // Each side is multiplied and its fraction dropped: 1403 by 791 at 1.5 is 2104.5 by 1186.5 and
    // gives 2104 by 1186. A factor that is not set, zero or not a number counts as 1.
    const struct
    {
        QVariant scale;
        QSize container;
        QRect geometry;
    } cases[] = {
        {1.5, {1404, 790}, {0, 0, 2106, 1185}},     {1.5, {1403, 791}, {0, 0, 2104, 1186}},
        {1.0, {800, 600}, {0, 0, 800, 600}},        {2.0, {800, 600}, {0, 0, 1600, 1200}},
        {QVariant(), {800, 600}, {0, 0, 800, 600}}, {0.0, {800, 600}, {0, 0, 800, 600}},
        {"wide", {800, 600}, {0, 0, 800, 600}},
    };
    for (const auto &c : cases) {
        qApp->setProperty("scaleFactor", c.scale);
        container.resize(c.container);
        InteractWindowGeometry::apply(&window, &container);
        EXPECT_EQ(window.geometry(), c.geometry) << qPrintable(c.scale.toString());
    }
    // Qt started with the program's factor scales the browser view already:
    // the product's case (both 1.5) keeps the container's size.
    const QByteArray saved = qgetenv("QT_SCALE_FACTOR");
    // The factor applied is the program's divided by Qt's: 1.5 / 1.5 keeps 800 by 600, and 1.0 / 2
    // gives 400 by 300. A Qt factor of 0 cannot be divided by and is ignored, so 1.5 gives 1200 by
    // 900.
    const struct
    {
        const char *qtScale;
        double scale;
        QRect geometry;
    } started[] = {{"1.5", 1.5, {0, 0, 800, 600}}, {"2", 1.0, {0, 0, 400, 300}}, {"0", 1.5, {0, 0, 1200, 900}}};
    container.resize(800, 600);
    for (const auto &c : started) {
        qputenv("QT_SCALE_FACTOR", c.qtScale);
        qApp->setProperty("scaleFactor", c.scale);
        InteractWindowGeometry::apply(&window, &container);
        EXPECT_EQ(window.geometry(), c.geometry) << c.qtScale;
    }
    // A null value means that the variable was not set at all, which differs from set but empty,
    // so it is removed again instead of being written back as an empty one.
    if (saved.isNull())
        qunsetenv("QT_SCALE_FACTOR");
    else
        qputenv("QT_SCALE_FACTOR", saved);
    qApp->setProperty("scaleFactor", QVariant());
}
