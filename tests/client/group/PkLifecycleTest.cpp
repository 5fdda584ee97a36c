// The competition's widgets deleted by their owner while their timers,
// animations and effects are under way: nothing of them runs afterwards.
#include "PkTestSupport.h"

#include "group/AOrganizeTeamWidget.h"
#include "group/APkEndWidget.h"
#include "group/APkingWidget.h"

#include <QtTestHelpers.h>

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

// Starts each widget under a shown host, lets it run for 300 ms, deletes it in the middle and then
// waits 1500 ms. A late call into the deleted widget would show up as a crash, a late sound as an
// effect caught by the recorder. Each case supplies only the function that makes its widget and
// sets it going, while the loop does the rest.
TEST(PkLifecycle, WidgetsDeletedWhileRunningLeaveNothingBehind)
{
    pktest::useClientPictureFolder();
    // Matches the logId of the answers below. With another id the scoreboard would drop them, and
    // no mark would be running at the time of deletion.
    qApp->setProperty("exciseLogId", QStringLiteral("5"));
    struct Case
    {
        const char *what;
        // Makes the widget under the host and sets it running.
        std::function<QWidget *(QWidget *host)> start;
    };
    const Case cases[] = {
        {"scoreboard",
         [](QWidget *host) {
             auto *board = new APkingWidget(host);
             board->setPkData(
                 testsupport::jsonObject(R"({"pkData": {"currentResult": {"total": 4, "win": 1, "pkWin": 2}}})")
                     .toVariantMap());
             // Two answers in quick succession leave one waiting in the queue while the first mark
             // runs, and the draw that follows adds its own animation.
             board->addScore({{"logId", "5"}, {"groupType", 1}, {"total", 4}, {"judge", 1}});
             board->addScore({{"logId", "5"}, {"groupType", 1}, {"total", 4}, {"judge", 1}});
             board->updateScore({{"groupScore", 1}, {"pkGroupScore", 1}, {"status", 3}});
             return board;
         }},
        {"result popup",
         [](QWidget *host) {
             auto *popup = new APkEndWidget(host);
             popup->setGeometry(host->rect());
             popup->setStudentInfo({QVariantMap{{"qvzStudentId", 1}, {"studentName", "甲"}}});
             popup->setPkResult(testsupport::jsonObject(R"({"totalResult": {"status": 1}})").toVariantMap());
             popup->show();
             return popup;
         }},
        {"matching",
         [](QWidget *host) {
             auto *matching = new AOrganizeTeamWidget(host);
             matching->resize(host->size());
             matching->setPauses(10, 10);
             matching->show();
             return matching;
         }},
    };
    for (const Case &c : cases) {
        QWidget host;
        host.resize(1220, 768);
        host.show();
        // Turns null if the widget deletes itself, so the assertion below makes sure that the
        // delete really hits a living widget.
        QPointer<QWidget> widget = c.start(&host);
        QTest::qWait(300);
        ASSERT_TRUE(widget) << c.what;
        // Made only after the 300 ms, so sounds the widget played while alive are not counted.
        pktest::EffectRecorder recorder;
        delete widget;
        // Nothing to wait for but the time its pending steps would take.
        QTest::qWait(1500);
        EXPECT_TRUE(recorder.effects.isEmpty()) << c.what << " played " << recorder.effects.join(' ').toStdString();
    }
    // The property belongs to the application and would otherwise reach the next test in this
    // process.
    qApp->setProperty("exciseLogId", QVariant());
}
