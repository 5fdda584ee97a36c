/*
 * Drives the real client through a lesson and judges every step from outside it: by the widgets
 * the automation hook reports, the requests the school simulator recorded, the messages tapped
 * from the broker and the teacher program's output. startRun has to come first, because it makes
 * the run, the simulator handle, the tap and the picture store that the other methods use without
 * checking for null. playSteps then walks the lesson script and the test's own list of steps side
 * by side, checkStep judges one step, and pace lets a paced teacher go on. The sequence number of
 * a request and the index of a tapped message serve as marks, so that a check can leave out what
 * came before an entry. TearDown writes the records, stops the run and searches its logs for
 * secrets.
 */
#include "LessonEndToEnd.h"

#include "E2eWaits.h"
#include "LessonObjectNames.h"
#include "SecretScan.h"
#include "BrokerText.h"
#include "PictureChange.h"
#include "TempDir.h"
#include "WaitScale.h"

#include <QJsonDocument>
#include <QPoint>
#include <QRect>
#include <QRegularExpression>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>

using testsupport::AutomationClient;

// A failed ASSERT here only returns from this method, so a test has to wrap the call in
// ASSERT_NO_FATAL_FAILURE to stop. TearDown still runs after a start that got only part of the
// way, which is why it and keepRecord test m_run, m_sim and m_tap for null.
void LessonEndToEnd::startRun(const std::string &platform, const std::string &name, bool ownGroup)
{
    m_platform = platform;
    // The name tells apart tests that share a platform: "rtc_tencent" with the name "group" writes
    // into the folder group, and with an empty name into rtc_tencent.
    m_output = std::string(KWO_E2E_OUTPUT) + "/" + (name.empty() ? platform : name);
    // The media back end's warnings and errors go to a file of the run's
    // output, shown when a replay stream does not move.
    m_mediaLog = m_output + "/gstreamer.log";
    // A log left by an earlier run would otherwise pass for this run's.
    std::remove(m_mediaLog.c_str());
    // The environment has to be set before m_run->start, since a process gets its environment when
    // it is launched and sees no later change made here.
    setenv("GST_DEBUG", "2", 0); // a caller's own choice wins
    setenv("GST_DEBUG_FILE", m_mediaLog.c_str(), 1);
    setenv("GST_DEBUG_NO_COLOR", "1", 1);
    // The environment outlives a single test of the process, so a run that is not paced must clear
    // the variable, or it would inherit it from a paced test before it.
    if (m_paced)
        setenv("KWO_RUN_PACED", "1", 1);
    else
        unsetenv("KWO_RUN_PACED");
    // From here the order is fixed: the ports, the token and the broker's login are read from the
    // run folder, so the run must be up before the simulator handle, the tap and the hook are
    // made.
    m_run = std::make_unique<DemoRun>(DemoRun::Options{KWO_SOURCE_DIR, KWO_BUILD_DIR, m_output, platform, ownGroup});
    ASSERT_TRUE(m_run->start(scaled(90000))) << m_run->error();
    m_shots = std::make_unique<StepShots>(m_output);
    m_sim = std::make_unique<testsupport::SchoolSim>(testsupport::SchoolSim::Running{
        m_run->runFolder().port("school-sim"), m_run->runFolder().text("school-sim.token")});

    // The run folder is the user's alone, its password file too.
    struct stat info
    {
    };
    ASSERT_EQ(stat(m_run->runFolder().path().c_str(), &info), 0);
    // The mask keeps the permission bits and drops the file type: a folder's mode of 040700
    // becomes 0700. Any right for the group or for others fails the check.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    for (const char *secret : {"broker.password", "secrets.json", "school-sim.token"}) {
        ASSERT_EQ(stat(m_run->runFolder().file(secret).c_str(), &info), 0) << secret;
        EXPECT_EQ(info.st_mode & 0777, 0600u) << secret;
    }

    // The tap listens before the test drives the client, so that waitBroker can later look back
    // through the lesson's messages from a saved index.
    m_tap = std::make_unique<MqttTap>();
    ASSERT_TRUE(m_tap->start(m_run->runFolder().port("broker"), m_run->runFolder().text("broker.user"),
                             testsupport::readFile(m_run->runFolder().file("broker.password")), scaled(20000)))
        << "the test could not listen on the run's broker";
    ASSERT_TRUE(m_hook.connectTo(m_run->automationSocket(), scaled(60000)))
        << "the client's automation socket did not answer\n"
        << m_run->output();
}

// The order matters: keepRecord asks the run's school simulator for its requests, so it comes
// before the stop, and the logs are searched after it, so that lines written while the programs
// end are searched too.
void LessonEndToEnd::TearDown()
{
    m_hook.close();
    keepRecord();
    if (m_tap)
        m_tap->stop();
    if (!m_run)
        return;
    const bool clean = m_run->stop();
    m_spareBroker.stop();
    EXPECT_TRUE(clean) << "a program of the run was still running after run.sh had ended: " << m_run->error();
    // run.sh ends the client with SIGTERM: it closes its sockets as on any exit.
    for (const std::string &socket : {m_run->automationSocket(), m_run->runFolder().file("rtcsim.sock")})
        EXPECT_FALSE(std::filesystem::exists(socket)) << socket << " stayed after the client's end";
    checkLogsHoldNoSecret();
}

void LessonEndToEnd::keepRecord()
{
    if (m_sim) {
        std::ofstream requests(m_output + "/requests.txt", std::ios::trunc);
        // Only the names of the fields are kept, never their values, so a typed password or a
        // token does not get into requests.txt. A query with roomId and courseId is written as
        // "courseId,roomId"; a value that is no object gives an empty list.
        const auto names = [](const QJsonValue &value) {
            QStringList keys = value.toObject().keys();
            keys.sort();
            return keys.join(',').toStdString();
        };
        for (const QJsonValue &item : QJsonDocument::fromJson(QByteArray::fromStdString(m_sim->requests())).array()) {
            const QJsonObject request = item.toObject();
            // A body that is not a JSON object, an empty one included, leaves body.isObject()
            // false, and the names of the form's fields are written in its place.
            const QJsonDocument body = QJsonDocument::fromJson(request.value("body").toString().toUtf8());
            requests << request.value("method").toString().toStdString() << ' '
                     << request.value("path").toString().toStdString() << " query:" << names(request.value("query"))
                     << " headers:" << names(request.value("headers"))
                     << " body:" << names(body.isObject() ? QJsonValue(body.object()) : request.value("form")) << '\n';
        }
    }
    if (m_tap) {
        std::ofstream broker(m_output + "/broker.txt", std::ios::trunc);
        for (const MqttTap::Message &m : m_tap->messages())
            broker << m.topic << ' ' << readable(m.payload) << '\n';
    }
}

void LessonEndToEnd::shot(const std::string &step, const QString &window)
{
    // A window that gives no picture, for instance because it has closed, is replaced by a grab
    // without a name, so that the step still leaves something to look at.
    QImage picture = m_hook.grab(window);
    if (picture.isNull())
        picture = m_hook.grab({});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_started).count();
    std::printf("%6.1f s  ", seconds);
    m_shots->save(step, picture);
}

// Every wait that goes through here also ends as soon as the run or the hook is gone, instead of
// sitting out its timeout. That adds a failure which is not fatal and returns false, so the caller
// still has to decide whether to go on.
bool LessonEndToEnd::waitUntil(const std::function<bool()> &condition, int timeoutMs, int stepMs)
{
    std::string gone;
    const bool held = ::waitUntil(
        [&] {
            if (!m_run->running())
                gone = "run.sh has ended (with the client)";
            else if (!m_hook.connected())
                gone = "the client's automation hook closed: " + m_hook.lastError().toStdString();
            // A lost client counts as "done" for the polling only; the return value below turns it
            // into false. The condition is not evaluated then, as it would mostly ask a hook that
            // no longer answers.
            return !gone.empty() || condition();
        },
        timeoutMs, stepMs);
    if (!gone.empty()) {
        const std::string output = m_run->output();
        const std::size_t tail = 4000;
        ADD_FAILURE() << gone << "\nthe end of its output:\n"
                      << (output.size() > tail ? output.substr(output.size() - tail) : output);
    }
    return held && gone.empty();
}

// Returns true once two comparisons in a row show a change of more than minShare. The last picture
// grabbed is left in *last on a timeout too, so the caller can save what was seen; the pointer
// must not be null.
bool LessonEndToEnd::keepsChanging(const QString &name, double minShare, int timeoutMs, QImage *last)
{
    *last = m_hook.grab(name);
    int changes = 0;
    return waitUntil(
        [&] {
            // The pause between two pictures is made here, which is why the wait itself gets a
            // step of 0.
            sleepMs(1000);
            const QImage next = m_hook.grab(name);
            // One still or empty picture starts the count again. With a minShare of 0.01, the
            // shares 0.02, 0, 0.03 and 0.04 count 1, 0, 1 and 2, so the wait ends at the fourth
            // picture.
            changes = hasContent(next) && changedShare(*last, next) > minShare ? changes + 1 : 0;
            *last = next;
            return changes >= 2;
        },
        timeoutMs, 0);
}

bool LessonEndToEnd::waitVisible(const QString &name, int timeoutMs)
{
    return waitUntil([&] { return visible(name); }, timeoutMs);
}

// Adds its own failure with the hook's error, but not a fatal one: wrap it in ASSERT_TRUE where
// the test cannot go on without the click. The index picks one of several widgets of the same
// name.
bool LessonEndToEnd::clicked(const QString &name, int index)
{
    const QJsonObject reply = m_hook.click(name, index);
    if (!reply.value("ok").toBool())
        ADD_FAILURE() << "click on " << name.toStdString() << ": " << m_hook.lastError().toStdString();
    return reply.value("ok").toBool();
}

// Sends the click through the X server instead of the hook, so it lands on whatever lies at that
// point of the screen, as a user's click would. It aims at the middle: x 100 and width 60 give
// 130.
bool LessonEndToEnd::pointerClicked(const QString &name)
{
    const QJsonObject widget = m_hook.find(name);
    if (!widget.value("found").toBool() || !widget.value("visible").toBool()) {
        ADD_FAILURE() << "no visible " << name.toStdString() << " to click";
        return false;
    }
    // Made at first use and then kept, so a test that never needs the pointer does not depend on
    // XTest.
    if (!m_pointer)
        m_pointer = std::make_unique<testsupport::XPointer>();
    const int x = widget.value("x").toInt() + widget.value("width").toInt() / 2;
    const int y = widget.value("y").toInt() + widget.value("height").toInt() / 2;
    const bool done = m_pointer->ok() && m_pointer->click(x, y);
    if (!done)
        ADD_FAILURE() << "the X server took no pointer click (XTest) at " << x << "," << y;
    return done;
}

void LessonEndToEnd::backByPointer(const QString &window, const QString &back)
{
    if (!m_pointer)
        m_pointer = std::make_unique<testsupport::XPointer>();
    ASSERT_TRUE(m_pointer->ok()) << "the X server takes no pointer input (XTest)";
    QString took;
    // The window is looked up anew for each attempt, since it may have moved. An attempt counts
    // only when the exit confirmation shows; a click that something else took leads to the next
    // one.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QJsonObject area = m_hook.find(window);
        ASSERT_TRUE(area.value("visible").toBool()) << window.toStdString() << " is not up";
        const int left = area.value("x").toInt();
        const int top = area.value("y").toInt();
        const int width = area.value("width").toInt();
        const int height = area.value("height").toInt();
        QJsonObject button;
        int x = 0;
        int y = 0;
        const bool inView = waitUntil(
            [&] {
                // A move from the window's middle up to the title's band.
                m_pointer->move(left + width / 2, top + height / 2);
                // Two different points in each poll make the pointer really travel, even when the
                // poll before left it at the title's band.
                m_pointer->move(left + width / 2, top + 30);
                button = m_hook.find(back);
                x = button.value("x").toInt() + button.value("width").toInt() / 2;
                y = button.value("y").toInt() + button.value("height").toInt() / 2;
                // Being visible is not enough, the button's middle must lie inside the window:
                // with the window's top at 0, a button at y -40 and 30 high has its middle at -25
                // and is not clicked yet.
                return button.value("visible").toBool() && x > left && x < left + width && y > top && y < top + height;
            },
            10000, 300);
        ASSERT_TRUE(inView) << "a moving pointer does not bring " << back.toStdString() << " into view";
        // Asked before the click, because the click may change what lies there; the failure below
        // then names the widget that took it.
        const QJsonObject under = m_hook.widgetAt(x, y);
        took = under.value("path").toString() + " (" + under.value("class").toString() + ")";
        ASSERT_TRUE(m_pointer->click(x, y)) << "the X server took no pointer click at " << x << "," << y;
        if (waitVisible(names::exitConfirm, 5000))
            return;
    }
    FAIL() << "a pointer click at " << back.toStdString() << " reached " << took.toStdString()
           << ", no exit confirmation came";
}

// Each text is a request of its own, not one snapshot. If a widget disappears in between, its
// reply lacks "visible", which reads as false and ends the list early.
QStringList LessonEndToEnd::texts(const QString &name)
{
    QStringList all;
    const QJsonObject first = m_hook.find(name, 0);
    const int count = first.value("found").toBool() ? first.value("count").toInt() : 0;
    for (int i = 0; i < count && i < 500; ++i) {
        const QJsonObject item = i == 0 ? first : m_hook.find(name, i);
        // Visible ones come first: the rest belong to hidden windows.
        if (!item.value("visible").toBool())
            break;
        all << item.value("text").toString();
    }
    return all;
}

// Fetches and parses the whole record on each call, so the waits built on it poll at steps of 300
// or 500 ms. An empty suffix matches every request, which lastSeq and pathsAfter rely on.
QJsonArray LessonEndToEnd::requestsEndingWith(const QString &suffix) const
{
    QJsonArray matching;
    for (const QJsonValue &request : QJsonDocument::fromJson(QByteArray::fromStdString(m_sim->requests())).array()) {
        if (request.toObject().value("path").toString().endsWith(suffix))
            matching.append(request);
    }
    return matching;
}

// Looks at everything since the run began, so a request made earlier satisfies it at once; use
// waitRequestAfter for one that has to come again. After a timeout the array is empty.
QJsonArray LessonEndToEnd::waitRequests(const QString &suffix, int timeoutMs)
{
    QJsonArray found;
    waitUntil(
        [&] {
            found = requestsEndingWith(suffix);
            return !found.isEmpty();
        },
        timeoutMs, 500);
    return found;
}

// The added line break ties the match to the start of a line, the first one included, while the
// line's end stays open. Unlike waitPlayed it searches the teacher's whole output, earlier plays
// too.
bool LessonEndToEnd::waitTeacherLine(const std::string &line, int timeoutMs, const std::string &teacher)
{
    return waitUntil([&] { return ("\n" + m_run->teacherOutput(teacher)).find("\n" + line) != std::string::npos; },
                     timeoutMs, 500);
}

std::string LessonEndToEnd::brokerTexts(const std::string &topicEnd)
{
    std::string all;
    for (const MqttTap::Message &m : m_tap->messages()) {
        // The sizes are compared first because they are unsigned: with a topic shorter than
        // topicEnd the subtraction would wrap round, and compare would throw.
        if (m.topic.size() >= topicEnd.size()
            && m.topic.compare(m.topic.size() - topicEnd.size(), topicEnd.size(), topicEnd) == 0)
            all += m.topic + " " + readable(m.payload).substr(0, 300) + "\n";
    }
    return all;
}

// Waits on the tap and not through waitUntil, so it scales its timeout itself and does not notice
// a client that has gone. Messages before the index from are left out; a negative result means
// that none came.
int LessonEndToEnd::waitBroker(const std::string &topicEnd, const std::string &part, size_t from, int timeoutMs)
{
    return m_tap->waitFor(
        [&](const MqttTap::Message &m) {
            if (m.topic.size() < topicEnd.size()
                || m.topic.compare(m.topic.size() - topicEnd.size(), topicEnd.size(), topicEnd) != 0)
                return false;
            return readable(m.payload).find(part) != std::string::npos;
        },
        from, scaled(timeoutMs));
}

// Tells a paced teacher the last step it may play, counted from 0: pace(1) lets the group lesson's
// "class-on" and "greeting" run. Without m_paced it does nothing.
void LessonEndToEnd::pace(size_t lastStep)
{
    if (!m_paced)
        return;
    const std::string path = m_run->runFolder().file(m_teacher + ".pace");
    {
        // The block closes the stream, and so writes the number out, before the rename. The rename
        // replaces the old file in one go, so a reader finds the old number or the new one, never
        // half a file.
        std::ofstream out(path + ".new", std::ios::trunc);
        out << lastStep << '\n';
    }
    ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0) << path;
}

// A lesson file that is missing or broken gives an empty object; playSteps then fails on the
// number of steps.
QJsonObject LessonEndToEnd::script() const
{
    const std::string text = testsupport::readFile(m_lessonPath);
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

// A teacher that plays the lesson again after a new entry writes a new start line. Cutting at the
// last one keeps steps of an earlier play from counting; without any start line the result is
// empty.
std::string LessonEndToEnd::sinceLatestStart()
{
    const std::string out = m_run->teacherOutput(m_teacher);
    const size_t start = out.rfind("demo-teacher lesson start");
    return start == std::string::npos ? std::string() : out.substr(start);
}

bool LessonEndToEnd::waitPlayed(const QString &name, int timeoutMs)
{
    // Anchored at both ends of a line, so that waiting for "speaking" is not met by "speaking-end"
    // or "speaking-again".
    const QRegularExpression line(QStringLiteral("^demo-teacher step \\d+ %1$").arg(QRegularExpression::escape(name)),
                                  QRegularExpression::MultilineOption);
    return waitUntil([&] { return line.match(QString::fromStdString(sinceLatestStart())).hasMatch(); }, timeoutMs, 200);
}

// Gives a mark for waitRequestAfter and pathsAfter, which take only requests with a greater
// number. Take it before the action whose requests are wanted; with no requests yet it is 0.
qint64 LessonEndToEnd::lastSeq() const
{
    qint64 seq = 0;
    for (const QJsonValue &request : requestsEndingWith(QString()))
        seq = qMax(seq, request.toObject().value("seq").toVariant().toLongLong());
    return seq;
}

QString LessonEndToEnd::pathsAfter(qint64 after) const
{
    QStringList paths;
    for (const QJsonValue &value : requestsEndingWith(QString())) {
        const QJsonObject request = value.toObject();
        if (request.value("seq").toVariant().toLongLong() > after)
            paths << request.value("path").toString() + "?" + request.value("rawQuery").toString();
    }
    return paths.join(' ');
}

bool LessonEndToEnd::waitRequestAfter(qint64 after, const QString &suffix, const QString &part, int timeoutMs)
{
    return waitUntil(
        [&] {
            for (const QJsonValue &value : requestsEndingWith(suffix)) {
                const QJsonObject request = value.toObject();
                if (request.value("seq").toVariant().toLongLong() <= after)
                    continue;
                // The part is sought in the raw text, so it must be spelt as sent, quotes
                // included, like "courseId":"9004" in a JSON body. An empty part accepts any
                // request with the right path.
                if (part.isEmpty() || request.value("body").toString().contains(part)
                    || request.value("rawQuery").toString().contains(part))
                    return true;
            }
            return false;
        },
        timeoutMs, 300);
}

bool LessonEndToEnd::toastShows(const QString &text)
{
    for (const QString &shown : texts(names::toast))
        if (shown.contains(text))
            return true;
    return false;
}

// Only a step that was not played ends the check. The other expectations are not fatal, so one
// pass reports all that is wrong with a step. The reading and the text may be null.
void LessonEndToEnd::checkStep(const LessonStep &step, const QJsonObject &scriptStep, const StepReading *reading,
                               const StepText *text, const std::string &topic)
{
    const QString name = QString::fromLatin1(step.name);
    ASSERT_TRUE(waitPlayed(name, 120000)) << "the teacher did not play " << step.name << "\n"
                                          << m_run->teacherOutput(m_teacher);
    if (scriptStep.contains("code")) {
        // The bar closes the number, so that code 100 is not found in "1000|". The search starts
        // at m_tapFrom, which keeps messages from before a new entry out.
        const std::string code = std::to_string(scriptStep.value("code").toInt()) + "|";
        EXPECT_GE(waitBroker(topic, code, m_tapFrom, 5000), 0)
            << step.name << ": no " << code << " on the lesson's topic " << topic;
    }
    if (step.shows)
        EXPECT_TRUE(waitVisible(step.shows, 8000)) << step.name << ": " << step.shows << " does not show";
    if (step.hides)
        EXPECT_TRUE(waitUntil([&] { return !visible(step.hides); }, 8000))
            << step.name << ": " << step.hides << " stays";
    if (step.toast) {
        const QString toast = QString::fromUtf8(step.toast);
        EXPECT_TRUE(waitUntil([&] { return toastShows(toast); }, 8000, 100))
            << step.name << ": no toast " << step.toast << "; toasts: " << texts(names::toast).join('|').toStdString();
    }
    if (reading) {
        QJsonValue read;
        const bool held = waitUntil(
            [&] {
                read = m_hook.property(reading->widget, reading->property).value("value");
                // A flag reads as 1 or 0, so teacherClassOn is checked against 1. A missing
                // property reads as -1. Without exact, a higher value passes too: a bar wanted at
                // 1 may already stand at 2.
                const int value = read.isBool() ? int(read.toBool()) : read.toInt(-1);
                return reading->exact ? value == reading->value : value >= reading->value;
            },
            8000, 100);
        EXPECT_TRUE(held) << step.name << ": " << reading->widget.toStdString() << "." << reading->property << " is "
                          << QJsonDocument(QJsonArray{read}).toJson(QJsonDocument::Compact).toStdString() << ", not "
                          << (reading->exact ? "" : "at least ") << reading->value;
    }
    if (text) {
        const QString wanted = QString::fromUtf8(text->text);
        // The whole text has to match here, while a toast only has to contain the wanted words.
        // With shown false the wait is for the text to go from every visible widget of that name.
        EXPECT_TRUE(waitUntil([&] { return texts(text->widget).contains(wanted) == text->shown; }, 8000, 100))
            << step.name << ": " << text->text << (text->shown ? " is not on " : " stays on ")
            << text->widget.toStdString() << "; texts: " << texts(text->widget).join('|').toStdString();
    }
    // This list is only printed, to help explain a failure; nothing is judged by it.
    QStringList shown;
    for (const QString &widget :
         {QStringLiteral("videoLinkMic"), QStringLiteral("speakInvitePop"), QStringLiteral("evaluationCard"),
          QStringLiteral("groupAnimation"), names::groupHandsUp, names::likeAnimation, names::handRaised,
          names::comboBadge, names::pkScoreBar, names::interactRanking, names::courseRecommend, names::voiceTalk,
          names::voteCard, names::voteResult, names::praiseBoard, names::redPacket, names::cartoonStandRoom,
          names::cartoonSitRoom, names::teacherTile})
        if (visible(widget))
            shown << widget;
    const auto liveStatus = [&](const QString &room) {
        return m_hook.property(room, "liveStatus").value("value").toInt(-1);
    };
    std::printf("step %s shows: %s; live status: stand %d, sit %d; toasts: %s; publishing into: %s\n", step.name,
                shown.join(' ').toStdString().c_str(), liveStatus(names::cartoonStandRoom),
                liveStatus(names::cartoonSitRoom), texts(names::toast).join('|').toStdString().c_str(),
                publishingRooms().join(' ').toStdString().c_str());
    shot(m_shotPrefix + step.name, names::classroom);
}

void LessonEndToEnd::playSteps(const std::vector<LessonStep> &steps, const std::vector<StepReading> &readings,
                               const std::vector<StepText> &textChecks,
                               const std::function<void(const std::string &)> &afterStep)
{
    const QJsonObject lesson = script();
    const std::string topic =
        lesson.value("lesson").toObject().value("topics").toObject().value("publish").toString().toStdString();
    const QJsonArray scriptSteps = lesson.value("steps").toArray();
    // The script and the test's list are matched by position, so a step added to, removed from or
    // moved in one has to be changed in the other as well.
    ASSERT_EQ(size_t(scriptSteps.size()), steps.size()) << "a step of the script has no check here";
    for (size_t i = 0; i < steps.size(); ++i) {
        const QJsonObject scriptStep = scriptSteps.at(int(i)).toObject();
        ASSERT_EQ(scriptStep.value("name").toString().toStdString(), steps[i].name);
        const StepReading *reading = nullptr;
        // The loop does not stop at a match, so of two readings for the same step only the later
        // is checked; the texts below work alike.
        for (const StepReading &candidate : readings)
            if (std::string(candidate.step) == steps[i].name)
                reading = &candidate;
        const StepText *text = nullptr;
        for (const StepText &candidate : textChecks)
            if (std::string(candidate.step) == steps[i].name)
                text = &candidate;
        ASSERT_NO_FATAL_FAILURE(checkStep(steps[i], scriptStep, reading, text, topic));
        // An ASSERT inside the callback leaves only the callback, so the wrapper is needed to end
        // the lesson here as well.
        ASSERT_NO_FATAL_FAILURE(afterStep(steps[i].name));
        // What the step asks of the school (a red packet's save comes
        // once its countdown is over) is there before the next step.
        if (steps[i].request)
            EXPECT_TRUE(
                waitRequestAfter(m_seqFrom, steps[i].request, steps[i].requestPart ? steps[i].requestPart : "", 10000))
                << steps[i].name << ": no request " << steps[i].request << " before the next step";
        // Comes last, so that in a paced run the next step cannot change the screen while this one
        // is still being checked: after step 0, pace(1) releases step 1.
        ASSERT_NO_FATAL_FAILURE(pace(i + 1));
    }
}

// Asks again once the lesson is over. A request that playSteps missed before the next step but
// which is found here came late; one missing in both places did not come at all.
void LessonEndToEnd::checkRequests(const std::vector<LessonStep> &steps, qint64 enteredAt)
{
    for (const LessonStep &step : steps) {
        if (!step.request)
            continue;
        EXPECT_TRUE(waitRequestAfter(enteredAt, step.request, step.requestPart ? step.requestPart : "", 10000))
            << step.name << ": no request " << step.request << " " << (step.requestPart ? step.requestPart : "");
    }
    std::printf("requests after the entry: %s\n", pathsAfter(enteredAt).toStdString().c_str());
}

std::string LessonEndToEnd::linesWith(const std::string &text, const std::string &needle)
{
    std::string found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find(needle) != std::string::npos)
            found += line + "\n";
    return found;
}

std::string LessonEndToEnd::lastLines(const std::string &text, std::size_t most)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::string out;
    // Comparing before subtracting keeps the unsigned start from wrapping: 12 lines with most 5
    // start at index 7, and 3 lines start at 0.
    for (std::size_t i = lines.size() > most ? lines.size() - most : 0; i < lines.size(); ++i)
        out += lines[i] + "\n";
    return out;
}

std::string LessonEndToEnd::clientLogLines(const std::string &needle, std::size_t most)
{
    std::string found;
    // Matches a part of the path, so that files with something added after KWOStudent.log count
    // too. The last lines are the last in the order in which logFiles lists the files.
    for (const std::string &file : SecretScan::logFiles(m_run->demoDir()))
        if (file.find("KWOStudent.log") != std::string::npos)
            found += linesWith(testsupport::readFile(file), needle);
    return lastLines(found, most);
}

void LessonEndToEnd::checkClientLogSize()
{
    std::uintmax_t bytes = 0;
    for (const std::string &file : SecretScan::logFiles(m_run->demoDir())) {
        if (file.find("KWOStudent.log") != std::string::npos)
            bytes += std::filesystem::file_size(file);
    }
    // An empty log fails as well, since it would pass the upper limit without showing anything.
    // That limit is 2097152 bytes for all the client's log files together.
    EXPECT_GT(bytes, 0u) << "no client log in " << m_run->demoDir();
    EXPECT_LT(bytes, 2u * 1024 * 1024) << "the client logged " << bytes << " bytes";
}

// Gathers the values that must not appear in a log from the simulator's data, the run's own
// secrets and the typed login, then searches the log files of the output folder.
void LessonEndToEnd::checkLogsHoldNoSecret()
{
    SecretScan scan;
    const std::string source = KWO_SOURCE_DIR;
    scan.addRouteFolder(source + "/tools/school-sim/data");
    scan.addRouteFolder(source + "/tools/school-sim/demo/routes");
    scan.addRouteFolder(source + "/tools/school-sim/demo/platforms/" + m_platform);
    scan.addRouteFolder(m_run->demoDir() + "/routes");
    scan.addSecretsFile(m_run->runFolder().file("secrets.json"));
    scan.addValue("broker password", testsupport::readFile(m_run->runFolder().file("broker.password")));
    scan.addValue("typed password", kDemoPassword);
    scan.addValue("typed phone", kDemoPhone);
    // run.sh tells the user the demo login on the terminal.
    scan.ignoreLinesStartingWith("Log in with phone ");
    const std::vector<std::string> logs = SecretScan::logFiles(m_output);
    // Without this check a search of no files would find nothing and pass.
    EXPECT_FALSE(logs.empty()) << "no log files in " << m_output;
    std::ostringstream found;
    // Names the secret by its key and its place, not by its value, so that the failure text does
    // not give it away in turn.
    for (const SecretScan::Finding &f : scan.scan(logs))
        found << f.file << ":" << f.line << " holds the value of " << f.secretKey << "\n";
    EXPECT_TRUE(found.str().empty()) << found.str();
    std::printf("searched %zu log files for %zu secret values\n", logs.size(), scan.valueCount());
}
