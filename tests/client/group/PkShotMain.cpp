// Pictures the team competition's widgets on a real X server: the
// scoreboard with a "+1" under way, the matching view during the opponent
// search, and the final result with the gold box opened. Writes
// pkScoreboard.png, pkMatching.png and pkResult.png into the folder given as
// the one argument; exit code 0 when all three were written.
#include "group/AOrganizeTeamWidget.h"
#include "group/APkEndWidget.h"
#include "group/APkResultWidget.h"
#include "group/APkingWidget.h"

#include <trellis/ABorderLabel.h>
#include "widgets/APngAnimationLabel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include "ScreenShot.h"

namespace {

// Runs the event loop until pred holds or ms milliseconds have passed. Pred is asked once more at
// the end, so a condition that became true during the last pass still counts. A pred that holds
// from the start returns true without any event being processed.
template <typename Pred>
bool settleUntil(Pred pred, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred() && timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return pred();
}

// The window has no parent, so the caller owns it and must delete it. The style rule selects by
// object name, which keeps the background colour from spreading to the child widgets.
QWidget *room(int w, int h)
{
    auto *window = new QWidget;
    window->setObjectName(QStringLiteral("room"));
    window->setStyleSheet(QStringLiteral("QWidget#room{background:#2F3B52;}"));
    window->resize(w, h);
    return window;
}

// Text that does not parse, or whose top level is not an object, gives an empty map and no error.
QVariantMap json(const char *text)
{
    return QJsonDocument::fromJson(text).object().toVariantMap();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // A missing argument has its own exit code, 2, apart from the 1 that stands for a failed
    // picture.
    if (argc < 2)
        return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    QCoreApplication::addLibraryPath(QString::fromUtf8(KWO_PROGRAM_DIR));
    QDir::setSearchPaths(QStringLiteral("imageDir"), {QString::fromUtf8(KWO_CLIENT_IMAGES)});
    app.setProperty("exciseLogId", QStringLiteral("7"));
    app.setProperty("groupInfo", json(R"({"groupName": "熊猫队", "groupIconName": "panda"})"));
    bool ok = true;

    {
        QWidget *window = room(760, 160);
        auto *board = new APkingWidget(window);
        board->move(40, 20);
        board->resize(680, 120);
        board->setPkData(json(R"({"groupPk": {"groupName": "熊猫队", "groupIconName": "panda",
            "pkGroupName": "红狐队", "pkGroupIconName": "fox"},
            "pkData": {"status": 1, "totalResult": {"groupScore": 3, "pkGroupScore": 2},
                       "currentResult": {"total": 6, "win": 2, "pkWin": 3}}})"));
        window->show();
        testsupport::processEventsFor(700);
        // The logId repeats the exciseLogId property set above, and the total of 6 repeats the one
        // in currentResult.
        board->addScore({{"logId", "7"}, {"groupType", 1}, {"total", 6}, {"judge", 2}});
        // The wait is this short so that the picture falls while the "+1" is still running.
        testsupport::processEventsFor(150);
        ok &= testsupport::shootWindow(window, out + QStringLiteral("/pkScoreboard.png"));
        delete window;
    }
    {
        QWidget *window = room(1220, 768);
        auto *matching = new AOrganizeTeamWidget(window);
        matching->resize(window->size());
        matching->setPauses(300, 3000);
        matching->setGroupPkInfo(json(R"({"groupName": "熊猫队", "groupIconName": "panda"})"));
        window->show();
        // A time-out here clears ok but does not stop the run: the picture is still taken and the
        // next block still follows, and main returns 1 at the end.
        ok &= settleUntil([&] { return matching->letterV()->isVisible(); }, 10000);
        testsupport::processEventsFor(600);
        ok &= testsupport::shootWindow(window, out + QStringLiteral("/pkMatching.png"));
        delete window;
    }
    {
        QWidget *window = room(1366, 768);
        auto *popup = new APkEndWidget(window);
        popup->setGeometry(window->rect());
        popup->setStudentInfo({QVariantMap{{"qvzStudentId", 1}, {"studentName", "小明"}},
                               QVariantMap{{"qvzStudentId", 2}, {"studentName", "小红"}},
                               QVariantMap{{"qvzStudentId", 3}, {"studentName", "小刚"}}});
        popup->setPkResult(
            json(R"({"totalResult": {"status": 1, "content": "3胜2负"}, "score": 20, "totalScore": 80})"));
        popup->show();
        window->show();
        APngAnimationLabel *box = popup->resultPage()->goldBox();
        // The box may appear some time after the popup does, so the click waits until it is
        // visible.
        ok &= settleUntil([&] { return box->isVisible(); }, 10000);
        QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
        testsupport::processEventsFor(700);
        ok &= testsupport::shootWindow(window, out + QStringLiteral("/pkResult.png"));
        // Deleting the window also deletes the popup and its gold box, which are its children.
        delete window;
    }
    return ok ? 0 : 1;
}
