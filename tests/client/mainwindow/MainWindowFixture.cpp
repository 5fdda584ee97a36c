/*
 * Gives each main window case a local school server, temporary folders and a network centre whose
 * HTTP operator belongs to that case alone. SetUp starts the server and publishes its address as
 * an application property before it builds the window, and TearDown takes the window down and
 * removes the properties a login leaves behind. The helpers drive a login and a pick through the
 * window's own slots and clicks, then read back what the server recorded. Cases in which a box
 * ends the program arm answerNextBox first and then start their steps through runMainLoop.
 */
#include "MainWindowFixture.h"

#include "services/KWOWebsocketManager.h"
#include <QtTestHelpers.h>
#include "course/StudentSelectListWidget.h"

#include <kwonetwork/KWONetworkCenter.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QMessageBox>
#include <QAbstractButton>
#include <QTimer>
#include <QtTest/QTest>
#include "widgets/AListWidget.h"
#include "course/StudentListItem.h"

using testsupport::qstr;
using testsupport::waitUntil;

// Without an operator of its own the centre falls back to the one of the program's shared centre;
// openWindow passes one, so that requests end with the window.
SimNetworkCenter::SimNetworkCenter(const QString &host, IKWOHttpOperator *operatorOfRequests)
    : http(operatorOfRequests ? operatorOfRequests : KWONetworkCenter::getInstance()->getIKWOHttpOperator(), host)
{
}

// Only the HTTP operator and the detector are replaced; this object and the resource operator come
// from the program's shared centre.
QObject *SimNetworkCenter::getObject()
{
    return KWONetworkCenter::getInstance()->getObject();
}

IKWOResOperator *SimNetworkCenter::getIKWOResOperator()
{
    return KWONetworkCenter::getInstance()->getIKWOResOperator();
}

void MainWindowTest::SetUp()
{
    testsupport::SchoolSim::Options options;
    options.filesDir = KWO_SIM_FILES_DIR;
    sim = std::make_unique<testsupport::SchoolSim>(options);
    ASSERT_TRUE(sim->ok());
    // Each prefix becomes a Qt search path to a folder of the same name below the temporary
    // folder, so loginDir:x.png is found at <tmp>/loginDir/x.png.
    for (const char *prefix : {"resDir", "loginDir", "pictureDir", "officialAccountsDir", "preloadDir"}) {
        const QString folder = qstr(tmp.file(prefix));
        QDir().mkpath(folder);
        QDir::setSearchPaths(QLatin1String(prefix), {folder});
    }
    qApp->setProperty("passportHost", qstr(sim->baseUrl()));
    qApp->setProperty("appVersion", QStringLiteral("3.1.0"));
    qApp->setProperty("OSInfo", QStringLiteral("Debian GNU/Linux 12 (bookworm) Linux 6.1.0 64bit"));
    openWindow();
}

void MainWindowTest::TearDown()
{
    closeWindow();
    // The case left no exit in force: an event loop still runs.
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&loop] { loop.exit(1); });
    EXPECT_EQ(loop.exec(), 1) << "the program was ended outside its main loop (see runMainLoop)";
    for (const char *name : {"passportHost", "appVersion", "OSInfo", "token", "userId", "qvzStudentId", "ryId",
                             "deviceId", "institutionId", "studentName", "gradeId", "subjectId"})
        qApp->setProperty(name, QVariant());
}

void MainWindowTest::openWindow()
{
    network = std::make_unique<KWONetworkCenter>();
    center = std::make_unique<SimNetworkCenter>(qstr(sim->baseUrl()), network->getIKWOHttpOperator());
    window = std::make_unique<MainWindow>(nullptr, center.get());
    window->websocketManager()->setSocketUrl(
        QUrl(QStringLiteral("ws://127.0.0.1:%1/websocket").arg(sim->websocketPort())));
    window->websocketManager()->setMonitorProgram(qstr(tmp.file("no-monitor")));
}

void MainWindowTest::closeWindow()
{
    // The order matters: the window was given a raw pointer to the centre, and the centre sends
    // through the operator that network owns.
    window.reset();
    center.reset();
    // Pending replies go with the operator's network manager, unreported.
    network.reset();
}

QJsonArray MainWindowTest::requests(const char *path) const
{
    return testsupport::jsonArray(sim->requests(path));
}

QJsonObject MainWindowTest::lastBody(const char *path) const
{
    const QJsonArray all = requests(path);
    if (all.isEmpty())
        return QJsonObject();
    // The recorded body is text inside the record, hence the second parse. With no request
    // recorded the result is an empty object, so lookups give default values.
    return testsupport::jsonObject(all.last().toObject().value("body").toString().toStdString());
}

void MainWindowTest::login()
{
    window->slotLoginSuccess(QJsonObject{{"ry_id", "777001"},
                                         {"user_id", "10086"},
                                         {"token", "tok-1"},
                                         {"phone_number", "12000000009"},
                                         {"refreshToken", "tok-9"}});
}

void MainWindowTest::loginAndPick(int index)
{
    login();
    ASSERT_TRUE(waitUntil([&] { return window->studentListWidget()->isVisible(); }));
    StudentSelectListWidget *list = window->studentListWidget();
    ASSERT_GT(list->list()->count(), index);
    // A click on the row: the list hands the student's object over.
    QTest::mouseClick(list->row(index), Qt::LeftButton);
    // The course request must be seen before the idle check counts, as the window may also be idle
    // before it asks. A failed ASSERT leaves only this helper, not the calling test.
    ASSERT_TRUE(waitUntil([&] { return !requests("/tav/learning/studentWin/user/course/v2/all").isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return window->isRequestIdle(); }));
}

void MainWindowTest::answerNextBox(QString *text, QString *title, const std::function<void()> &shown)
{
    // Polled from whatever event loop runs, the box's own included.
    auto *poll = new QTimer(window.get());
    // The window owns the timer, so a box that never comes leaves no poll behind it. The strings
    // behind text and title must live until the box is answered.
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [this, text, title, shown, poll]() {
        auto *box = qobject_cast<QMessageBox *>(window->currentMessageBox());
        if (!box || !box->isVisible())
            return;
        // Stopped before the click, so that one call answers one box even if the click or shown
        // runs events.
        poll->stop();
        poll->deleteLater();
        if (text)
            *text = box->text();
        if (title)
            *title = box->windowTitle();
        if (shown)
            shown();
        box->button(QMessageBox::Ok)->click();
    });
    poll->start();
}

int MainWindowTest::runMainLoop(const std::function<void()> &start)
{
    QTimer guard;
    guard.setSingleShot(true);
    // The guard lives on this stack frame, so its 20000 ms end with the call and cannot stop a
    // later case's loop.
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(20000);
    // A zero timer fires only once exec runs, so an exit asked for inside start ends this loop.
    QTimer::singleShot(0, &guard, start);
    return QApplication::exec();
}
