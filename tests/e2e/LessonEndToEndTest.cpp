// A whole lesson end to end: ./run.sh starts the school server, the broker,
// the demo teacher and the real client; the test drives the client only
// through its automation socket and checks each step by what the school
// server received, what the broker carried and what the windows show.
// Each step's picture lands in build/e2e/<platform>/.
#include "AutomationClient.h"
#include "ChildProcess.h"
#include "DemoRun.h"
#include "LessonObjectNames.h"
#include "MqttTap.h"
#include "SecretScan.h"
#include "SchoolSim.h"
#include "StepShots.h"
#include "TempDir.h"
#include "WaitScale.h"
#include "XPointer.h"

#include "demo-teacher/ControlSocket.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPoint>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

using testsupport::AutomationClient;

namespace {

const char kDemoPhone[] = "13800000000";
const char kDemoPassword[] = "Demo1234";
const char kOfflineToast[] = "网络未连接，请检查网络设置";

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The sanitizers' checking builds (scripts/sanitize.sh e2e) run the client
// several times slower, and a loaded machine slower too (KWO_TEST_LOAD,
// WaitScale.h): what it has to show gets longer to appear.
constexpr double kSlowdown = testsupport::sanitizerScale(8, 2);

int scaled(int timeoutMs)
{
    return testsupport::loadScaledMs(static_cast<int>(timeoutMs * kSlowdown));
}

// Polls the condition every stepMs until it holds or the scaled timeoutMs
// has passed.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs, int stepMs = 250)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(scaled(timeoutMs));
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        sleepMs(stepMs);
    }
}

// The share of pixels that differ between two pictures of the same size.
double changedShare(const QImage &a, const QImage &b)
{
    if (a.isNull() || b.isNull() || a.size() != b.size())
        return 0.0;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    qint64 changed = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            changed += p[col] != q[col] ? 1 : 0;
    }
    return double(changed) / double(qint64(x.width()) * x.height());
}

// True when the picture is not of one colour (something is drawn).
bool hasContent(const QImage &picture)
{
    if (picture.isNull())
        return false;
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const QRgb first = image.pixel(0, 0);
    for (int row = 0; row < image.height(); row += 4) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(row));
        for (int col = 0; col < image.width(); col += 4) {
            if (line[col] != first)
                return true;
        }
    }
    return false;
}

// A JSON value with every string that holds a JSON object or array (a
// message body carried as text) replaced by that value.
QJsonValue unfolded(const QJsonValue &value, int depth = 0)
{
    if (depth > 8)
        return value;
    if (value.isString()) {
        const QString text = value.toString().trimmed();
        if (text.startsWith('{') || text.startsWith('[')) {
            const QJsonDocument inner = QJsonDocument::fromJson(text.toUtf8());
            if (inner.isObject())
                return unfolded(inner.object(), depth + 1);
            if (inner.isArray())
                return unfolded(inner.array(), depth + 1);
        }
        return value;
    }
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            *it = unfolded(*it, depth + 1);
        return object;
    }
    if (value.isArray()) {
        QJsonArray array;
        for (const QJsonValue &item : value.toArray())
            array.append(unfolded(item, depth + 1));
        return array;
    }
    return value;
}

// A signalling text "<type>|<JSON>" with its JSON unfolded and written
// again in UTF-8 (the sender may escape what is not ASCII).
std::string readable(const std::string &payload)
{
    const size_t bar = payload.find('|');
    const QJsonDocument body = QJsonDocument::fromJson(
        QByteArray::fromStdString(bar == std::string::npos ? payload : payload.substr(bar + 1)));
    if (body.isNull())
        return payload;
    const QJsonValue value = unfolded(body.isObject() ? QJsonValue(body.object()) : QJsonValue(body.array()));
    const QJsonDocument again = value.isObject() ? QJsonDocument(value.toObject()) : QJsonDocument(value.toArray());
    return (bar == std::string::npos ? std::string() : payload.substr(0, bar + 1))
           + again.toJson(QJsonDocument::Compact).toStdString();
}

// A lesson script of the demo users' school data.
std::string lessonFile(const std::string &name)
{
    return std::string(KWO_SOURCE_DIR) + "/tools/school-sim/data/lessons/" + name;
}

// Writes to path a short lesson of the steps of the given names (in the
// script's order) out of the script run.sh would play: KWO_RUN_LESSON when
// set (the sanitizers' copy, played later, with a smaller camera picture),
// else the demo lesson. The first step kept keeps its time; each later one
// comes as long after the step kept before it as it came after its own
// predecessor in the whole script, so that the gaps of the steps left out
// go and every gap still grows with the script's slow-down. An empty
// string, or why the short lesson could not be written.
std::string writeShortLesson(const std::vector<std::string> &keep, const std::string &path)
{
    const char *given = std::getenv("KWO_RUN_LESSON");
    const std::string source = given && *given ? given : lessonFile("demo-lesson.json");
    QJsonObject lesson = QJsonDocument::fromJson(QByteArray::fromStdString(testsupport::readFile(source))).object();
    const QJsonArray whole = lesson.value("steps").toArray();
    QJsonArray kept;
    qint64 previousAt = 0;
    qint64 at = 0;
    for (const QJsonValue &value : whole) {
        QJsonObject step = value.toObject();
        const qint64 originalAt = step.value("at").toVariant().toLongLong();
        if (std::find(keep.begin(), keep.end(), step.value("name").toString().toStdString()) != keep.end()) {
            at = kept.isEmpty() ? originalAt : at + (originalAt - previousAt);
            step.insert("at", at);
            kept.append(step);
        }
        previousAt = originalAt;
    }
    if (size_t(kept.size()) != keep.size())
        return "the steps to keep are not all in " + source;
    lesson.insert("steps", kept);
    lesson.insert("notes", QJsonArray{QStringLiteral("A short lesson of a few steps of the demo lesson.")});
    std::ofstream out(path, std::ios::trunc);
    out << QJsonDocument(lesson).toJson().toStdString();
    out.close();
    return out ? std::string() : "cannot write " + path;
}

// The longest fixed part of the demo teacher's chat answer (the lesson
// script's "chat"."answer", around its "{name}" place-holder).
QString chatAnswerPart()
{
    const std::string script = testsupport::readFile(lessonFile("demo-lesson.json"));
    const QString answer = QJsonDocument::fromJson(QByteArray::fromStdString(script))
                               .object()
                               .value("chat")
                               .toObject()
                               .value("answer")
                               .toString();
    QString longest;
    for (const QString &part : answer.split(QRegularExpression("\\{[a-zA-Z]+\\}"))) {
        if (part.size() > longest.size())
            longest = part;
    }
    return longest;
}

// What one step of a lesson must show: the request it causes on
// the school server (path end, and a part of its body or query), a widget
// that shows or goes, a toast's text.
struct LessonStep
{
    const char *name;
    const char *request = nullptr;
    const char *requestPart = nullptr;
    const char *shows = nullptr;
    const char *hides = nullptr;
    const char *toast = nullptr;
};

// A number a step leaves on a widget, read through the hook: the property
// of the first visible widget of that name, at least (or exactly) a value
// (a flag reads as 0 or 1).
struct StepReading
{
    const char *step;
    QString widget;
    const char *property;
    int value;
    bool exact;
};

// A text a step puts on (or takes off) the visible widgets of a name.
struct StepText
{
    const char *step;
    QString widget;
    const char *text;
    bool shown;
};

// The end-to-end case of one platform: the run, the hook, the broker's and
// the server's view, and the step pictures.
class LessonEndToEnd : public ::testing::Test
{
protected:
    // name: the output folder's (the platform's unless given).
    void startRun(const std::string &platform, const std::string &name = {}, bool ownGroup = false)
    {
        m_platform = platform;
        m_output = std::string(KWO_E2E_OUTPUT) + "/" + (name.empty() ? platform : name);
        // The media back end's warnings and errors go to a file of the run's
        // output, shown when a replay stream does not move.
        m_mediaLog = m_output + "/gstreamer.log";
        std::remove(m_mediaLog.c_str());
        setenv("GST_DEBUG", "2", 0); // a caller's own choice wins
        setenv("GST_DEBUG_FILE", m_mediaLog.c_str(), 1);
        setenv("GST_DEBUG_NO_COLOR", "1", 1);
        if (m_paced)
            setenv("KWO_RUN_PACED", "1", 1);
        else
            unsetenv("KWO_RUN_PACED");
        m_run = std::make_unique<DemoRun>(
            DemoRun::Options{KWO_SOURCE_DIR, KWO_BUILD_DIR, m_output, platform, ownGroup});
        ASSERT_TRUE(m_run->start(scaled(90000))) << m_run->error();
        m_shots = std::make_unique<StepShots>(m_output);
        m_sim = std::make_unique<testsupport::SchoolSim>(testsupport::SchoolSim::Running{
            m_run->runFolder().port("school-sim"), m_run->runFolder().text("school-sim.token")});

        // The run folder is the user's alone, its password file too.
        struct stat info
        {
        };
        ASSERT_EQ(stat(m_run->runFolder().path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        for (const char *secret : {"broker.password", "secrets.json", "school-sim.token"}) {
            ASSERT_EQ(stat(m_run->runFolder().file(secret).c_str(), &info), 0) << secret;
            EXPECT_EQ(info.st_mode & 0777, 0600u) << secret;
        }

        m_tap = std::make_unique<MqttTap>();
        ASSERT_TRUE(m_tap->start(m_run->runFolder().port("broker"), m_run->runFolder().text("broker.user"),
                                 testsupport::readFile(m_run->runFolder().file("broker.password")), scaled(20000)))
            << "the test could not listen on the run's broker";
        ASSERT_TRUE(m_hook.connectTo(m_run->automationSocket(), scaled(60000)))
            << "the client's automation socket did not answer\n"
            << m_run->output();
    }

    void TearDown() override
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

    // What the run sent leaves in the case's output folder, to compare one
    // build's lesson with another's: the school server's record of requests,
    // one a line as their form without values (requests.txt: method, path,
    // the names of the query's fields, of the headers and of the body's
    // fields), and what the broker carried, one message a line (broker.txt,
    // the signalling form made readable).
    void keepRecord()
    {
        if (m_sim) {
            std::ofstream requests(m_output + "/requests.txt", std::ios::trunc);
            const auto names = [](const QJsonValue &value) {
                QStringList keys = value.toObject().keys();
                keys.sort();
                return keys.join(',').toStdString();
            };
            for (const QJsonValue &item :
                 QJsonDocument::fromJson(QByteArray::fromStdString(m_sim->requests())).array()) {
                const QJsonObject request = item.toObject();
                const QJsonDocument body = QJsonDocument::fromJson(request.value("body").toString().toUtf8());
                requests << request.value("method").toString().toStdString() << ' '
                         << request.value("path").toString().toStdString() << " query:" << names(request.value("query"))
                         << " headers:" << names(request.value("headers"))
                         << " body:" << names(body.isObject() ? QJsonValue(body.object()) : request.value("form"))
                         << '\n';
            }
        }
        if (m_tap) {
            std::ofstream broker(m_output + "/broker.txt", std::ios::trunc);
            for (const MqttTap::Message &m : m_tap->messages())
                broker << m.topic << ' ' << readable(m.payload) << '\n';
        }
    }

    // The picture of a named top-level window (or the active one).
    void shot(const std::string &step, const QString &window)
    {
        QImage picture = m_hook.grab(window);
        if (picture.isNull())
            picture = m_hook.grab({});
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_started).count();
        std::printf("%6.1f s  ", seconds);
        m_shots->save(step, picture);
    }

    // As the free waitUntil, but gives up at once when the client is gone:
    // run.sh has ended (it ends with the client) or the hook's connection
    // closed; nothing the test waits for can come any more.
    bool waitUntil(const std::function<bool()> &condition, int timeoutMs, int stepMs = 250)
    {
        std::string gone;
        const bool held = ::waitUntil(
            [&] {
                if (!m_run->running())
                    gone = "run.sh has ended (with the client)";
                else if (!m_hook.connected())
                    gone = "the client's automation hook closed: " + m_hook.lastError().toStdString();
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

    // The named widget's picture has content and changes (by more than
    // minShare of its pixels) from one second to the next twice in a row
    // within timeoutMs, so that a layout that settles once, or a first
    // picture after an empty one, is not taken for a moving picture. The
    // last picture grabbed lands in *last.
    bool keepsChanging(const QString &name, double minShare, int timeoutMs, QImage *last)
    {
        *last = m_hook.grab(name);
        int changes = 0;
        return waitUntil(
            [&] {
                sleepMs(1000);
                const QImage next = m_hook.grab(name);
                changes = hasContent(next) && changedShare(*last, next) > minShare ? changes + 1 : 0;
                *last = next;
                return changes >= 2;
            },
            timeoutMs, 0);
    }

    bool visible(const QString &name) { return m_hook.visible(name); }
    bool waitVisible(const QString &name, int timeoutMs)
    {
        return waitUntil([&] { return visible(name); }, timeoutMs);
    }
    bool clicked(const QString &name, int index = -1)
    {
        const QJsonObject reply = m_hook.click(name, index);
        if (!reply.value("ok").toBool())
            ADD_FAILURE() << "click on " << name.toStdString() << ": " << m_hook.lastError().toStdString();
        return reply.value("ok").toBool();
    }
    // A student's click on the widget: the pointer of the X server the
    // case runs on moves to the middle of the widget's place on the screen
    // and clicks there, so the click reaches whatever lies on top at that
    // place, as a real click does (the hook's own click would reach the
    // widget even where another covers it).
    bool pointerClicked(const QString &name)
    {
        const QJsonObject widget = m_hook.find(name);
        if (!widget.value("found").toBool() || !widget.value("visible").toBool()) {
            ADD_FAILURE() << "no visible " << name.toStdString() << " to click";
            return false;
        }
        if (!m_pointer)
            m_pointer = std::make_unique<testsupport::XPointer>();
        const int x = widget.value("x").toInt() + widget.value("width").toInt() / 2;
        const int y = widget.value("y").toInt() + widget.value("height").toInt() / 2;
        const bool done = m_pointer->ok() && m_pointer->click(x, y);
        if (!done)
            ADD_FAILURE() << "the X server took no pointer click (XTest) at " << x << "," << y;
        return done;
    }
    // The student's way back by the mouse alone: the pointer comes into the
    // window (its title slides in under a moving pointer), goes to the back
    // button's place and clicks there; the exit confirmation shows. A
    // failure names the widget that lay at that place.
    void backByPointer(const QString &window, const QString &back)
    {
        if (!m_pointer)
            m_pointer = std::make_unique<testsupport::XPointer>();
        ASSERT_TRUE(m_pointer->ok()) << "the X server takes no pointer input (XTest)";
        QString took;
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
                    m_pointer->move(left + width / 2, top + 30);
                    button = m_hook.find(back);
                    x = button.value("x").toInt() + button.value("width").toInt() / 2;
                    y = button.value("y").toInt() + button.value("height").toInt() / 2;
                    return button.value("visible").toBool() && x > left && x < left + width && y > top
                           && y < top + height;
                },
                10000, 300);
            ASSERT_TRUE(inView) << "a moving pointer does not bring " << back.toStdString() << " into view";
            const QJsonObject under = m_hook.widgetAt(x, y);
            took = under.value("path").toString() + " (" + under.value("class").toString() + ")";
            ASSERT_TRUE(m_pointer->click(x, y)) << "the X server took no pointer click at " << x << "," << y;
            if (waitVisible(names::exitConfirm, 5000))
                return;
        }
        FAIL() << "a pointer click at " << back.toStdString() << " reached " << took.toStdString()
               << ", no exit confirmation came";
    }
    // The texts of the visible widgets of that name.
    QStringList texts(const QString &name)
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

    // The requests the school server recorded whose path ends with suffix.
    QJsonArray requestsEndingWith(const QString &suffix) const
    {
        QJsonArray matching;
        for (const QJsonValue &request :
             QJsonDocument::fromJson(QByteArray::fromStdString(m_sim->requests())).array()) {
            if (request.toObject().value("path").toString().endsWith(suffix))
                matching.append(request);
        }
        return matching;
    }

    // Waits for a request on the school server whose path ends with suffix;
    // the matching requests.
    QJsonArray waitRequests(const QString &suffix, int timeoutMs)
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

    // The teacher printed this line (e.g. "demo-teacher lesson start"); the
    // group lesson's teacher is "group-teacher".
    bool waitTeacherLine(const std::string &line, int timeoutMs, const std::string &teacher = "demo-teacher")
    {
        return waitUntil([&] { return ("\n" + m_run->teacherOutput(teacher)).find("\n" + line) != std::string::npos; },
                         timeoutMs, 500);
    }

    // What the broker carried on topics ending with topicEnd, for a failure
    // message (each text shortened).
    std::string brokerTexts(const std::string &topicEnd)
    {
        std::string all;
        for (const MqttTap::Message &m : m_tap->messages()) {
            if (m.topic.size() >= topicEnd.size()
                && m.topic.compare(m.topic.size() - topicEnd.size(), topicEnd.size(), topicEnd) == 0)
                all += m.topic + " " + readable(m.payload).substr(0, 300) + "\n";
        }
        return all;
    }

    // A broker message whose topic ends with topicEnd and whose text holds
    // part, after the first `from` messages; its index or -1. The text is
    // the signalling form "<type>|<JSON>" made readable (see readable()).
    int waitBroker(const std::string &topicEnd, const std::string &part, size_t from, int timeoutMs)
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

    // A paced run's teacher may play the steps up to this index of its
    // script (from each entry's start): the case raises it as it checks
    // them, so that a slow machine holds the lesson back instead of
    // checking a step after the next one came, and a step held so plays as
    // soon as it is let through (the lesson goes at the case's pace, not at
    // its script's times).
    void pace(size_t lastStep)
    {
        if (!m_paced)
            return;
        const std::string path = m_run->runFolder().file(m_teacher + ".pace");
        {
            std::ofstream out(path + ".new", std::ios::trunc);
            out << lastStep << '\n';
        }
        ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0) << path;
    }

    // The lesson's script.
    QJsonObject script() const
    {
        const std::string text = testsupport::readFile(m_lessonPath);
        return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
    }

    // The teacher's lines since its latest "lesson start".
    std::string sinceLatestStart()
    {
        const std::string out = m_run->teacherOutput(m_teacher);
        const size_t start = out.rfind("demo-teacher lesson start");
        return start == std::string::npos ? std::string() : out.substr(start);
    }

    // Waits until the teacher played the step of that name (since the
    // latest entry).
    bool waitPlayed(const QString &name, int timeoutMs)
    {
        const QRegularExpression line(
            QStringLiteral("^demo-teacher step \\d+ %1$").arg(QRegularExpression::escape(name)),
            QRegularExpression::MultilineOption);
        return waitUntil([&] { return line.match(QString::fromStdString(sinceLatestStart())).hasMatch(); }, timeoutMs,
                         200);
    }

    // The latest sequence number the school server gave a request.
    qint64 lastSeq() const
    {
        qint64 seq = 0;
        for (const QJsonValue &request : requestsEndingWith(QString()))
            seq = qMax(seq, request.toObject().value("seq").toVariant().toLongLong());
        return seq;
    }

    // The paths of the requests after `after`, for a failure message.
    QString pathsAfter(qint64 after) const
    {
        QStringList paths;
        for (const QJsonValue &value : requestsEndingWith(QString())) {
            const QJsonObject request = value.toObject();
            if (request.value("seq").toVariant().toLongLong() > after)
                paths << request.value("path").toString() + "?" + request.value("rawQuery").toString();
        }
        return paths.join(' ');
    }

    // A request after `after` whose path ends with suffix and whose body or
    // query holds part.
    bool waitRequestAfter(qint64 after, const QString &suffix, const QString &part, int timeoutMs)
    {
        return waitUntil(
            [&] {
                for (const QJsonValue &value : requestsEndingWith(suffix)) {
                    const QJsonObject request = value.toObject();
                    if (request.value("seq").toVariant().toLongLong() <= after)
                        continue;
                    if (part.isEmpty() || request.value("body").toString().contains(part)
                        || request.value("rawQuery").toString().contains(part))
                        return true;
                }
                return false;
            },
            timeoutMs, 300);
    }

    bool toastShows(const QString &text)
    {
        for (const QString &shown : texts(names::toast))
            if (shown.contains(text))
                return true;
        return false;
    }

    // Plays along one step: waits until the teacher sent it, then checks
    // its message on the broker and what it shows at once (the teacher's
    // timeline does not wait for the test); the request it causes is
    // checked after the lesson (checkRequests), as the school server keeps
    // them.
    void checkStep(const LessonStep &step, const QJsonObject &scriptStep, const StepReading *reading,
                   const StepText *text, const std::string &topic)
    {
        const QString name = QString::fromLatin1(step.name);
        ASSERT_TRUE(waitPlayed(name, 120000)) << "the teacher did not play " << step.name << "\n"
                                              << m_run->teacherOutput(m_teacher);
        if (scriptStep.contains("code")) {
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
                << step.name << ": no toast " << step.toast
                << "; toasts: " << texts(names::toast).join('|').toStdString();
        }
        if (reading) {
            QJsonValue read;
            const bool held = waitUntil(
                [&] {
                    read = m_hook.property(reading->widget, reading->property).value("value");
                    const int value = read.isBool() ? int(read.toBool()) : read.toInt(-1);
                    return reading->exact ? value == reading->value : value >= reading->value;
                },
                8000, 100);
            EXPECT_TRUE(held) << step.name << ": " << reading->widget.toStdString() << "." << reading->property
                              << " is " << QJsonDocument(QJsonArray{read}).toJson(QJsonDocument::Compact).toStdString()
                              << ", not " << (reading->exact ? "" : "at least ") << reading->value;
        }
        if (text) {
            const QString wanted = QString::fromUtf8(text->text);
            EXPECT_TRUE(waitUntil([&] { return texts(text->widget).contains(wanted) == text->shown; }, 8000, 100))
                << step.name << ": " << text->text << (text->shown ? " is not on " : " stays on ")
                << text->widget.toStdString() << "; texts: " << texts(text->widget).join('|').toStdString();
        }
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

    // Plays along the lesson: each step of the script (in its order) is
    // checked by its entry of the table, and by its reading and its text if
    // it has one; then the student does what afterStep does at that step.
    void playSteps(const std::vector<LessonStep> &steps, const std::vector<StepReading> &readings,
                   const std::vector<StepText> &textChecks, const std::function<void(const std::string &)> &afterStep)
    {
        const QJsonObject lesson = script();
        const std::string topic =
            lesson.value("lesson").toObject().value("topics").toObject().value("publish").toString().toStdString();
        const QJsonArray scriptSteps = lesson.value("steps").toArray();
        ASSERT_EQ(size_t(scriptSteps.size()), steps.size()) << "a step of the script has no check here";
        for (size_t i = 0; i < steps.size(); ++i) {
            const QJsonObject scriptStep = scriptSteps.at(int(i)).toObject();
            ASSERT_EQ(scriptStep.value("name").toString().toStdString(), steps[i].name);
            const StepReading *reading = nullptr;
            for (const StepReading &candidate : readings)
                if (std::string(candidate.step) == steps[i].name)
                    reading = &candidate;
            const StepText *text = nullptr;
            for (const StepText &candidate : textChecks)
                if (std::string(candidate.step) == steps[i].name)
                    text = &candidate;
            ASSERT_NO_FATAL_FAILURE(checkStep(steps[i], scriptStep, reading, text, topic));
            ASSERT_NO_FATAL_FAILURE(afterStep(steps[i].name));
            // What the step asks of the school (a red packet's save comes
            // once its countdown is over) is there before the next step.
            if (steps[i].request)
                EXPECT_TRUE(waitRequestAfter(m_seqFrom, steps[i].request,
                                             steps[i].requestPart ? steps[i].requestPart : "", 10000))
                    << steps[i].name << ": no request " << steps[i].request << " before the next step";
            ASSERT_NO_FATAL_FAILURE(pace(i + 1));
        }
    }

    // Every step's request reached the school server after the entry.
    void checkRequests(const std::vector<LessonStep> &steps, qint64 enteredAt)
    {
        for (const LessonStep &step : steps) {
            if (!step.request)
                continue;
            EXPECT_TRUE(waitRequestAfter(enteredAt, step.request, step.requestPart ? step.requestPart : "", 10000))
                << step.name << ": no request " << step.request << " " << (step.requestPart ? step.requestPart : "");
        }
        std::printf("requests after the entry: %s\n", pathsAfter(enteredAt).toStdString().c_str());
    }

    // The rooms of the simulated RTC world into which the student's camera
    // or microphone goes, as their other members see it ("?" when the
    // world's control socket does not answer).
    QStringList publishingRooms()
    {
        demoteacher::ControlSocket socket(m_run->runFolder().file("rtcsim.sock"));
        std::string answer;
        std::string error;
        if (!socket.open(&error) || !socket.ask("publishing tav_s_30001", &answer, &error)
            || answer.rfind("ok", 0) != 0)
            return {QStringLiteral("?")};
        return QString::fromStdString(answer.substr(2)).split(' ', Qt::SkipEmptyParts);
    }

    // The room of the lesson on the run's back end, as its script names it.
    QString backEndRoom() const
    {
        return script()
            .value("rtc")
            .toObject()
            .value("platforms")
            .toObject()
            .value(QString::fromStdString(m_platform))
            .toObject()
            .value("room")
            .toString();
    }

    // On the link-mic card the student raises a hand; the teacher puts the
    // student on the link-mic, and the student's camera and microphone go
    // into the lesson's room of the run's back end.
    void raiseHandAndPublish()
    {
        ASSERT_TRUE(waitVisible(names::linkMicRaise, 8000)) << "the link-mic card shows no raise button";
        ASSERT_TRUE(clicked(names::linkMicRaise));
        const QString room = backEndRoom();
        ASSERT_FALSE(room.isEmpty()) << "the script names no room of " << m_platform;
        QStringList rooms;
        EXPECT_TRUE(waitUntil(
            [&] {
                rooms = publishingRooms();
                return rooms.contains(room);
            },
            20000))
            << "on the link-mic the student publishes into \"" << rooms.join(' ').toStdString() << "\", not "
            << room.toStdString();
        shot("link-mic-on", names::classroom);
    }

    // The link-mic over, the student publishes into no room.
    void publishesNothing(const std::string &step)
    {
        QStringList rooms;
        EXPECT_TRUE(waitUntil(
            [&] {
                rooms = publishingRooms();
                return rooms.isEmpty();
            },
            8000))
            << step << ": the student still publishes into \"" << rooms.join(' ').toStdString() << "\"";
    }

    void logIn()
    {
        ASSERT_TRUE(waitVisible(names::loginPhone, 60000)) << "no login window\n" << m_run->output();
        const QJsonObject mode = m_hook.property(names::loginPassword, "echoMode");
        if (mode.value("value").toInt() != 2)
            clicked(names::loginSwitchToPassword);
        ASSERT_TRUE(m_hook.type(names::loginPhone, kDemoPhone).value("ok").toBool())
            << m_hook.lastError().toStdString();
        ASSERT_TRUE(m_hook.type(names::loginPassword, kDemoPassword).value("ok").toBool())
            << m_hook.lastError().toStdString();
        shot("login", names::loginWindow);
        ASSERT_TRUE(clicked(names::loginButton));
        const QJsonArray logins = waitRequests("/surrogates/passport/user/login", 20000);
        ASSERT_FALSE(logins.isEmpty()) << "the login did not reach the school server";
        // What was typed reached the server as the login's phone.
        EXPECT_NE(logins.last().toObject().value("body").toString().indexOf(kDemoPhone), -1);
    }

    void pickStudentAndSeeCourses()
    {
        ASSERT_TRUE(waitVisible(names::studentRow, 30000)) << "no student to pick";
        shot("students", {});
        ASSERT_TRUE(clicked(names::studentRow, 0));
        ASSERT_TRUE(waitVisible(names::liveLessonButton, 30000)) << "no running lesson on the course list";
        EXPECT_FALSE(requestsEndingWith("/user/course/v2/all").isEmpty());
        sleepMs(1000); // the course pictures are on their way
        shot("course-list", names::mainWindow);
    }

    void enterLesson()
    {
        ASSERT_TRUE(clicked(names::liveLessonButton));
        ASSERT_TRUE(waitVisible(names::classroom, 60000)) << "the classroom did not open";
        EXPECT_FALSE(waitRequests("/user/live/init", 20000).isEmpty());
        EXPECT_FALSE(waitRequests("/channel/getSignalResources", 20000).isEmpty())
            << "the SDK did not ask for the signalling resources";
        // The browser engine, opened with the classroom's first page, found
        // the OpenGL contexts shared as it needs them.
        EXPECT_EQ(clientLogLines("AA_ShareOpenGLContexts", 5), "");
        shot("classroom", names::classroom);
    }

    void teacherTileMoves()
    {
        ASSERT_TRUE(waitTeacherLine("demo-teacher lesson start", 30000))
            << "the demo teacher did not notice the student's entry\n"
            << m_run->teacherOutput();
        ASSERT_TRUE(waitVisible(names::teacherTile, 30000)) << "no teacher tile";
        // The teacher's camera shows his running clock: every new frame
        // changes its digits, a few dozen pixels of the small tile (well
        // under a thousandth of it), so any change counts here.
        QImage last;
        const bool moving = keepsChanging(names::teacherTile, 0.0, 20000, &last);
        m_shots->save("teacher-tile", last);
        EXPECT_TRUE(moving) << "the teacher's tile shows no moving picture";
        shot("teacher", names::classroom);
    }

    // The sit layout at the window's smallest size, as a student's window
    // gets it: the hook resizes the shown classroom. The chat column stands
    // beside the courseware (4:3), as wide as the teacher's tile above it.
    void sitLayoutSettlesAt1024(const std::string &when)
    {
        const QJsonObject sized = m_hook.resize(names::classroom, 1024, 718);
        ASSERT_TRUE(sized.value("ok").toBool()) << m_hook.lastError().toStdString();
        const auto rect = [&](const QString &name) {
            const QJsonObject found = m_hook.find(name);
            return QRect(found.value("x").toInt(), found.value("y").toInt(), found.value("width").toInt(),
                         found.value("height").toInt());
        };
        QRect courseware, teacher, chat;
        const bool settled = waitUntil(
            [&] {
                courseware = rect(QStringLiteral("m_coursewareVideoWidget"));
                teacher = rect(names::teacherTile);
                chat = rect(QStringLiteral("chatBackgroundWidget"));
                return chat.width() == teacher.width() && chat.x() == teacher.x() && courseware.right() < chat.x()
                       && qAbs(courseware.width() * 3 - courseware.height() * 4) <= 4;
            },
            5000, 100);
        shot("sit-1024x718-" + when, names::classroom);
        const auto text = [](const QRect &r) {
            return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x"
                   + std::to_string(r.height());
        };
        EXPECT_TRUE(settled) << when << ": courseware " << text(courseware) << ", teacher " << text(teacher)
                             << ", chat " << text(chat);
    }

    void answerVote()
    {
        ASSERT_TRUE(waitVisible(names::voteCard, 45000)) << "no vote card\n" << m_run->teacherOutput();
        ASSERT_TRUE(waitVisible(names::voteOption, 10000)) << "the vote card has no options";
        // Answered first: the teacher closes the vote 12 s after opening it,
        // and on a busy machine a picture of the window alone can take
        // seconds.
        ASSERT_TRUE(clicked(names::voteOption, 0));
        ASSERT_TRUE(clicked(names::voteSubmit));
        shot("vote", names::classroom);
        // The card came over the broker from the teacher, on the room's down topic.
        EXPECT_GE(waitBroker("/down", "1000005|", 0, 1000), 0) << "no vote on the broker";
        const QJsonArray answers = waitRequests("/user/live/interact/answer/save", 15000);
        ASSERT_FALSE(answers.isEmpty()) << "the vote's answer did not reach the school server";
        EXPECT_NE(answers.last().toObject().value("body").toString().indexOf("demo-vote-1"), -1)
            << "the answer is not the vote's";
        shot("vote-answered", names::classroom);
    }

    // Sends a chat line; it must be on the broker, and the teacher's answer
    // must come into the chat list.
    void chatBothWays(const QString &line)
    {
        const QString answer = chatAnswerPart();
        ASSERT_FALSE(answer.isEmpty()) << "no chat answer in the lesson script";
        const int answersBefore = int(texts(names::chatLine).filter(answer).size());
        const size_t from = m_tap->count();
        ASSERT_TRUE(m_hook.type(names::chatInput, line).value("ok").toBool()) << m_hook.lastError().toStdString();
        ASSERT_TRUE(clicked(names::chatSend));
        EXPECT_GE(waitBroker("/room", line.toStdString(), from, 15000), 0)
            << "the student's chat line is not on the broker; it carried:\n"
            << brokerTexts("/room");
        // The teacher's answer: one more line than before holding the
        // answer's text.
        QStringList lines;
        const bool answered = waitUntil(
            [&] {
                lines = texts(names::chatLine);
                return lines.filter(answer).size() > answersBefore;
            },
            20000, 500);
        EXPECT_TRUE(answered) << "no answer of the teacher in the chat list: " << lines.join(" | ").toStdString();
        shot("chat", names::classroom);
    }

    // The broker goes away for 5 s; the room stays open, the signalling
    // reconnects, and what is sent after the broker is back arrives.
    void brokerOutage()
    {
        const testsupport::RunFolder &run = m_run->runFolder();
        const pid_t broker = run.pid("broker");
        ASSERT_TRUE(testsupport::processRuns(broker));
        ASSERT_EQ(kill(broker, SIGTERM), 0);
        ASSERT_TRUE(waitUntil([&] { return !testsupport::portAccepts(run.port("broker")); }, 10000, 100));
        sleepMs(5000); // the outage itself
        EXPECT_TRUE(visible(names::classroom)) << "the classroom closed while the broker was away";
        // The same broker again on the same port, its log beside the run's.
        const std::string brokerLog = m_run->demoDir() + "/broker/mosquitto-again.log";
        ASSERT_TRUE(m_spareBroker.start(
            "/bin/sh", {"-c", "exec /usr/sbin/mosquitto -c \"$0\" 2>> \"$1\"", run.file("broker.conf"), brokerLog}));
        ASSERT_TRUE(run.write("broker.pid", std::to_string(m_spareBroker.pid()) + "\n"));
        ASSERT_TRUE(waitUntil([&] { return testsupport::portAccepts(run.port("broker")); }, 10000, 100))
            << "the broker did not come back";
        ASSERT_TRUE(m_tap->echo(scaled(30000))) << "the test's own listener did not reconnect";
        // The client's signalling connects again by itself (its client id is
        // the signalling resources' "kwo-demo-...").
        EXPECT_TRUE(waitUntil(
            [&] { return testsupport::readFile(brokerLog).find(" as kwo-demo-") != std::string::npos; }, 40000, 200))
            << "the client's signalling did not reconnect";
        EXPECT_TRUE(visible(names::classroom));
        shot("broker-back", names::classroom);
        // The client's signalling reconnects by itself: its next line is
        // carried, and the teacher's answer (sent after the outage) arrives.
        chatBothWays(QStringLiteral("我回来了，老师"));
    }

    // The probe's port is closed for 5 s: the classroom says the network is
    // gone, and the lesson goes on.
    void probeOutage()
    {
        ASSERT_TRUE(m_sim->setProbeOpen(false));
        const auto closedAt = std::chrono::steady_clock::now();
        const bool told = waitUntil(
            [&] {
                for (const QString &t : texts(names::toast)) {
                    if (t.contains(QString::fromUtf8(kOfflineToast)))
                        return true;
                }
                return false;
            },
            20000, 200);
        shot("network-lost", names::classroom);
        const auto closedFor = std::chrono::steady_clock::now() - closedAt;
        if (closedFor < std::chrono::seconds(5))
            std::this_thread::sleep_for(std::chrono::seconds(5) - closedFor);
        ASSERT_TRUE(m_sim->setProbeOpen(true));
        EXPECT_TRUE(told) << "no toast \"" << kOfflineToast << "\" while the probe port was closed";
        EXPECT_TRUE(visible(names::classroom)) << "the classroom closed while the network was away";
    }

    // The back button and the exit confirmation, whose "退出" the student
    // clicks with the pointer, over whatever pop-ups are still up: the
    // course list comes back.
    void leaveClassroom(const std::string &step)
    {
        ASSERT_NO_FATAL_FAILURE(backByPointer(names::classroom, names::backButton));
        shot(step + "-confirm", names::classroom);
        ASSERT_TRUE(pointerClicked(names::exitConfirm));
        ASSERT_TRUE(waitUntil([&] { return !visible(names::classroom) && visible(names::liveLessonButton); }, 30000))
            << "a pointer click on 退出 did not leave the classroom";
        shot(step, names::mainWindow);
    }

    // The replay's back button and its exit confirmation, "退出" clicked with
    // the pointer: the main window comes back.
    void leaveReplay(const std::string &step)
    {
        if (!visible(names::exitConfirm))
            ASSERT_NO_FATAL_FAILURE(backByPointer(names::replayRoom, names::replayBack));
        shot(step + "-confirm", names::replayRoom);
        ASSERT_TRUE(pointerClicked(names::exitConfirm));
        ASSERT_TRUE(waitUntil([&] { return !visible(names::replayRoom) && visible(names::mainWindow); }, 30000))
            << "a pointer click on 退出 did not leave the replay";
        shot(step, names::mainWindow);
    }

    // The teacher ends the lesson; the classroom stays open.
    void classOff()
    {
        ASSERT_TRUE(waitTeacherLine("demo-teacher lesson end", 120000, m_teacher))
            << "the demo teacher did not end the lesson\n"
            << m_run->teacherOutput(m_teacher);
        EXPECT_GE(waitBroker("/down", "1000002|", 0, 5000), 0) << "no class off on the broker";
        sleepMs(1000);
        EXPECT_TRUE(visible(names::classroom));
        shot("class-off", names::classroom);
    }

    void classOffAndLeave()
    {
        ASSERT_NO_FATAL_FAILURE(classOff());
        ASSERT_NO_FATAL_FAILURE(leaveAfterClassOff());
    }

    // The student leaves the lesson's classroom.
    void leaveAfterClassOff()
    {
        ASSERT_NO_FATAL_FAILURE(leaveClassroom("back-to-courses"));

        // Once left, the lesson asks nothing more of the school: no praise
        // poll, no room move, no entry or resources of the lesson.
        qint64 leftAt = 0;
        for (const QJsonValue &request : requestsEndingWith(QString()))
            leftAt = qMax(leftAt, request.toObject().value("seq").toVariant().toLongLong());
        sleepMs(5000);
        const QStringList lessonPaths = {"getPraiseStar",
                                         "studentEnterRoom",
                                         "/room/login",
                                         "/live/getResources",
                                         "/live/getTempResources",
                                         "/live/getGroupResources",
                                         "/channel/getSignalResources"};
        QStringList late;
        for (const QJsonValue &value : requestsEndingWith(QString())) {
            const QJsonObject request = value.toObject();
            const QString path = request.value("path").toString();
            if (request.value("seq").toVariant().toLongLong() <= leftAt)
                continue;
            for (const QString &lessonPath : lessonPaths)
                if (path.endsWith(lessonPath))
                    late << path;
        }
        EXPECT_TRUE(late.isEmpty()) << "sent for the lesson after it was left: "
                                    << late.join(QLatin1Char(' ')).toStdString();
    }

    // The last lines of the client's log files that hold needle.
    static std::string linesWith(const std::string &text, const std::string &needle)
    {
        std::string found;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            if (line.find(needle) != std::string::npos)
                found += line + "\n";
        return found;
    }

    static std::string lastLines(const std::string &text, std::size_t most)
    {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        std::string out;
        for (std::size_t i = lines.size() > most ? lines.size() - most : 0; i < lines.size(); ++i)
            out += lines[i] + "\n";
        return out;
    }

    std::string clientLogLines(const std::string &needle, std::size_t most)
    {
        std::string found;
        for (const std::string &file : SecretScan::logFiles(m_run->demoDir()))
            if (file.find("KWOStudent.log") != std::string::npos)
                found += linesWith(testsupport::readFile(file), needle);
        return lastLines(found, most);
    }

    // The client's log files of the whole run stay small.
    void checkClientLogSize()
    {
        std::uintmax_t bytes = 0;
        for (const std::string &file : SecretScan::logFiles(m_run->demoDir())) {
            if (file.find("KWOStudent.log") != std::string::npos)
                bytes += std::filesystem::file_size(file);
        }
        EXPECT_GT(bytes, 0u) << "no client log in " << m_run->demoDir();
        EXPECT_LT(bytes, 2u * 1024 * 1024) << "the client logged " << bytes << " bytes";
    }

    void watchReplay()
    {
        // The card's corner: its middle holds the lesson areas.
        const QJsonObject card = m_hook.clickAt(names::mathCourse, 20, 20);
        ASSERT_TRUE(card.value("ok").toBool()) << m_hook.lastError().toStdString();
        ASSERT_TRUE(waitVisible(names::replayButton, 30000)) << "no replay entry";
        shot("lessons", names::mainWindow);
        ASSERT_TRUE(clicked(names::replayButton, 0));
        ASSERT_TRUE(waitVisible(names::replayRoom, 60000)) << "the replay did not open";
        EXPECT_FALSE(waitRequests("/playback/records", 20000).isEmpty());
        // It plays: its picture (the recording's own running clock) keeps
        // changing; and the recorded chat shows.
        QImage last;
        const bool playing = keepsChanging(names::replayRoom, 0.0005, 40000, &last);
        EXPECT_TRUE(playing) << "the replay's picture does not move";
        QStringList chat;
        const bool chatShown = waitUntil(
            [&] {
                chat = texts(names::chatLine);
                return !chat.isEmpty();
            },
            60000, 500);
        EXPECT_TRUE(chatShown) << "the replay shows no chat; the player's lines of the client log:\n"
                               << clientLogLines("PlayBack", 60) << "the media back end's last warnings:\n"
                               << lastLines(testsupport::readFile(m_mediaLog), 40);
        // The players never try JACK's output (its library once held a
        // player's thread after failing to connect).
        EXPECT_EQ(lastLines(linesWith(testsupport::readFile(m_mediaLog), "jack"), 5), "")
            << "the media back end tried JACK's output";
        shot("replay", names::replayRoom);
        // Space pauses and shows the title and the toolbar.
        ASSERT_TRUE(m_hook.key(names::replayRoom, "Space").value("ok").toBool()) << m_hook.lastError().toStdString();
        EXPECT_TRUE(waitVisible(names::replayBack, 10000)) << "the replay's title shows no back button";
        shot("replay-tools", names::replayRoom);
        // The same at the window's smallest size; space plays on and shows
        // the tools again.
        const QJsonObject sized = m_hook.resize(names::replayRoom, 1024, 718);
        ASSERT_TRUE(sized.value("ok").toBool()) << m_hook.lastError().toStdString();
        EXPECT_EQ(sized.value("width").toInt(), 1024);
        EXPECT_EQ(sized.value("height").toInt(), 718);
        ASSERT_TRUE(m_hook.key(names::replayRoom, "Space").value("ok").toBool()) << m_hook.lastError().toStdString();
        EXPECT_TRUE(waitVisible(names::replayBack, 10000));
        shot("replay-1024x718", names::replayRoom);
        // The back button asks first. The tools hide after three seconds
        // without input, which a loaded machine can spend on the shot above:
        // a key shows them again (space only toggles pausing, which the
        // confirmation does not mind).
        ASSERT_NO_FATAL_FAILURE(backByPointer(names::replayRoom, names::replayBack));
        EXPECT_TRUE(waitVisible(names::maskCard, 10000)) << "no exit confirmation in the replay";
        shot("replay-leave-1024x718", names::replayRoom);
    }

    // No log file of the run holds a secret of the demo data in clear.
    void checkLogsHoldNoSecret()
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
        EXPECT_FALSE(logs.empty()) << "no log files in " << m_output;
        std::ostringstream found;
        for (const SecretScan::Finding &f : scan.scan(logs))
            found << f.file << ":" << f.line << " holds the value of " << f.secretKey << "\n";
        EXPECT_TRUE(found.str().empty()) << found.str();
        std::printf("searched %zu log files for %zu secret values\n", logs.size(), scan.valueCount());
    }

    std::string m_platform;
    std::string m_output;
    std::unique_ptr<DemoRun> m_run;
    std::unique_ptr<StepShots> m_shots;
    std::unique_ptr<testsupport::SchoolSim> m_sim;
    std::unique_ptr<MqttTap> m_tap;
    AutomationClient m_hook;
    testsupport::ChildProcess m_spareBroker;
    std::unique_ptr<testsupport::XPointer> m_pointer;
    std::string m_mediaLog;
    // The lesson the case plays along: its teacher's name in the run, its
    // script, the prefix of its steps' pictures, and the broker's first
    // message of the latest entry.
    std::string m_teacher = "demo-teacher";
    std::string m_lessonPath = lessonFile("demo-lesson.json");
    std::string m_shotPrefix = "step-";
    // Whether the teachers play at the case's pace (pace()) rather than at
    // their script's times.
    bool m_paced = false;
    size_t m_tapFrom = 0;
    // The school server's latest request before the latest entry.
    qint64 m_seqFrom = 0;
    const std::chrono::steady_clock::time_point m_started = std::chrono::steady_clock::now();
};

// A paced lesson of the first course on a back end: the run, the login, the
// student and the entry; the teacher may play the first step.
class FirstCourseLesson : public LessonEndToEnd
{
protected:
    void enterPacedLesson(const std::string &platform)
    {
        m_paced = true;
        ASSERT_NO_FATAL_FAILURE(startRun(platform));
        ASSERT_NO_FATAL_FAILURE(logIn());
        ASSERT_NO_FATAL_FAILURE(pickStudentAndSeeCourses());
        ASSERT_NO_FATAL_FAILURE(pace(0));
        ASSERT_NO_FATAL_FAILURE(enterLesson());
    }

    // What depends on the back end at its steps: the teacher's camera in
    // the tile from class on, and the student's own camera and microphone
    // in the room on the link-mic, until its end.
    void backEndStep(const std::string &step)
    {
        if (step == "class-on")
            ASSERT_NO_FATAL_FAILURE(teacherTileMoves());
        if (step == "link-mic")
            ASSERT_NO_FATAL_FAILURE(raiseHandAndPublish());
        if (step == "link-mic-end")
            publishesNothing(step);
    }

    // Nothing typed reaches a log: the keys typed into the login's fields and
    // the chat's input are counted there, never named.
    void typedKeysAreCountedNotLogged()
    {
        ASSERT_TRUE(waitVisible(names::chatInput, 30000)) << "no chat input";
        ASSERT_TRUE(m_hook.type(names::chatInput, "Hello teacher 42", true).value("ok").toBool())
            << m_hook.lastError().toStdString();
        // The log handler writes as it goes; the key lines of the typing are in.
        const QRegularExpression named("Key_([A-Z0-9]|Space|Return|Enter)\\b");
        std::string keyLines;
        EXPECT_TRUE(waitUntil(
            [&] {
                keyLines = clientLogLines("KWOSingleApplication::notify", 400);
                return keyLines.find("keys counted") != std::string::npos;
            },
            20000))
            << "no key line in the client's log";
        std::istringstream lines(keyLines);
        for (std::string line; std::getline(lines, line);)
            EXPECT_FALSE(named.match(QString::fromStdString(line)).hasMatch()) << "a typed key was logged: " << line;
    }
};

// The whole demo lesson, with the broker and the network going away after
// its steps.
class WholeLesson : public FirstCourseLesson
{
};

TEST_F(WholeLesson, Attend)
{
    ASSERT_NO_FATAL_FAILURE(enterPacedLesson("rtc_tencent"));
    // The student's window goes to the smallest size before class on; the
    // layout settles and stays so when the lesson's first chat lines come.
    ASSERT_NO_FATAL_FAILURE(sitLayoutSettlesAt1024("before-class-on"));
    // Each card shows from its step until its end's step: a vote's or an
    // answer card's end closes it and brings the class's statistics
    // (asked of the school with the card's id); the praise board asks for
    // the praise list; the red packet's end (its countdown over, clicked or
    // not) saves the packet.
    const std::vector<LessonStep> steps = {
        {"class-on"},
        {"greeting"},
        {"vote", nullptr, nullptr, "normalAnswer"},
        {"vote-end", "/user/live/interact/vote/stat", "demo-vote-1", "voteResult", "normalAnswer"},
        {"answer-card", nullptr, nullptr, "normalAnswer"},
        {"answer-card-end", "/user/live/interact/vote/stat", "demo-card-1", "voteResult", "normalAnswer"},
        {"praise", "/user/live/praise/getPraiseList", "demo-praise-1", "praiseBoard"},
        {"praise-end", nullptr, nullptr, nullptr, "praiseBoard"},
        {"link-mic", nullptr, nullptr, "videoLinkMic"},
        {"link-mic-end", nullptr, nullptr, nullptr, "videoLinkMic"},
        {"red-packet", "/user/live/interact/answer/save", "demo-packet-1", "redPacket"},
        {"goodbye"},
        {"class-off"},
    };
    // The class on marks the lecturer's class as on in the classroom.
    const std::vector<StepReading> readings = {{"class-on", names::classroom, "teacherClassOn", 1, true}};
    ASSERT_NO_FATAL_FAILURE(playSteps(steps, readings, {}, [&](const std::string &step) {
        ASSERT_NO_FATAL_FAILURE(backEndStep(step));
        // With the teacher's greeting in the chat, the layout is still
        // settled; then the window goes back to its own size and to the
        // smallest again, after class on, and back for the rest.
        if (step == "greeting") {
            ASSERT_NO_FATAL_FAILURE(sitLayoutSettlesAt1024("greeting"));
            ASSERT_TRUE(m_hook.resize(names::classroom, 1434, 810).value("ok").toBool());
            ASSERT_NO_FATAL_FAILURE(sitLayoutSettlesAt1024("after-class-on"));
            ASSERT_TRUE(m_hook.resize(names::classroom, 1434, 810).value("ok").toBool());
        }
        // The praise board, while it is up, asks for the praise stars every
        // second (the demo routes' interval, raised to the board's least).
        if (step == "praise")
            EXPECT_TRUE(waitRequestAfter(m_seqFrom, "/user/live/praise/getPraiseStar", "", 10000))
                << "the praise board did not ask for its stars";
        // The student answers the vote (not the answer card) and chats
        // before the vote ends.
        if (step == "vote") {
            ASSERT_NO_FATAL_FAILURE(answerVote());
            ASSERT_NO_FATAL_FAILURE(chatBothWays(QStringLiteral("老师好，我在听")));
        }
    }));
    checkRequests(steps, 0);
    ASSERT_NO_FATAL_FAILURE(classOff());
    // The outages come once the lesson's steps are over, so that none of
    // its cards is missed; the classroom is still open.
    ASSERT_NO_FATAL_FAILURE(brokerOutage());
    ASSERT_NO_FATAL_FAILURE(probeOutage());
    ASSERT_NO_FATAL_FAILURE(leaveAfterClassOff());
    ASSERT_NO_FATAL_FAILURE(watchReplay());
    ASSERT_NO_FATAL_FAILURE(leaveReplay("replay-left"));
    checkClientLogSize();
}

// The other back ends of the demo lesson play the steps that go through
// the back end, moved up (writeShortLesson): class on with the teacher's
// tile, the link-mic with the student's camera and microphone in the room
// and its end, class off and leaving. Everything else of the lesson is the
// same on every back end, and the whole lesson checks it: the replay too,
// which plays the school's recording and asks for no live resources (the
// only answer of the school server that differs between back ends). The
// run also shows that the keys typed in the login and the chat are counted
// in the client's log, never named (a check that needs no more than a
// client in a lesson).
class BackEndLesson : public FirstCourseLesson, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(BackEndLesson, Attend)
{
    const std::string platform = GetParam();
    const std::string lesson = std::string(KWO_E2E_OUTPUT) + "/" + platform + "-lesson.json";
    std::filesystem::create_directories(KWO_E2E_OUTPUT);
    const std::string written = writeShortLesson({"class-on", "link-mic", "link-mic-end", "class-off"}, lesson);
    ASSERT_EQ(written, "");
    setenv("KWO_RUN_LESSON", lesson.c_str(), 1);
    m_lessonPath = lesson;
    ASSERT_NO_FATAL_FAILURE(enterPacedLesson(platform));
    // The student types into the chat while the class begins.
    ASSERT_NO_FATAL_FAILURE(typedKeysAreCountedNotLogged());
    const std::vector<LessonStep> steps = {
        {"class-on"},
        {"link-mic", nullptr, nullptr, "videoLinkMic"},
        {"link-mic-end", nullptr, nullptr, nullptr, "videoLinkMic"},
        {"class-off"},
    };
    const std::vector<StepReading> readings = {{"class-on", names::classroom, "teacherClassOn", 1, true}};
    ASSERT_NO_FATAL_FAILURE(
        playSteps(steps, readings, {}, [&](const std::string &step) { ASSERT_NO_FATAL_FAILURE(backEndStep(step)); }));
    ASSERT_NO_FATAL_FAILURE(classOffAndLeave());
    checkClientLogSize();
}

INSTANTIATE_TEST_SUITE_P(Platforms, BackEndLesson, ::testing::Values("rtc_huawei", "svc_xylink"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

// The group-class lesson of the second course, whole, on one back end.
class GroupLesson : public LessonEndToEnd
{
protected:
    static constexpr const char *kTeacher = "group-teacher";

    GroupLesson()
    {
        m_teacher = kTeacher;
        m_lessonPath = lessonFile("group-lesson.json");
        m_shotPrefix = "group-";
    }

    void enterGroupLesson()
    {
        const qint64 before = lastSeq();
        ASSERT_TRUE(waitVisible(names::groupCourse, 30000)) << "the group course is not on the list";
        const QJsonObject card = m_hook.find(names::groupCourse);
        // The group course's enter button: the "直播中" button inside its card.
        int index = -1;
        for (int i = 0; i < 8 && index < 0; ++i) {
            const QJsonObject button = m_hook.find(names::liveLessonButton, i);
            if (!button.value("found").toBool() || !button.value("visible").toBool())
                break;
            const int x = button.value("x").toInt();
            const int y = button.value("y").toInt();
            if (x >= card.value("x").toInt() && x < card.value("x").toInt() + card.value("width").toInt()
                && y >= card.value("y").toInt() && y < card.value("y").toInt() + card.value("height").toInt())
                index = i;
        }
        ASSERT_GE(index, 0) << "no enter button on the group course's card";
        ASSERT_TRUE(clicked(names::liveLessonButton, index));
        // A group lesson asks to agree to the privacy notice first, once per
        // login.
        ASSERT_TRUE(waitUntil([&] { return visible(names::classroom) || visible(names::promptAgree); }, 60000))
            << "neither the classroom nor the privacy notice opened";
        if (!visible(names::classroom)) {
            shot("group-privacy", {});
            ASSERT_TRUE(clicked(names::promptAgree));
        }
        ASSERT_TRUE(waitVisible(names::classroom, 60000)) << "the classroom did not open";
        EXPECT_TRUE(waitRequestAfter(before, "/user/live/init", "\"courseId\":\"9004\"", 20000))
            << "the group lesson's parameters were not asked for: " << pathsAfter(before).toStdString();
        // The group class starts in the assistant's room (880013), the
        // lecturer's (880003) shares its topics.
        EXPECT_TRUE(waitUntil(
            [&] {
                return waitRequestAfter(before, "/channel/getSignalResources", "roomId=880013", 0)
                       || waitRequestAfter(before, "/channel/getSignalResources", "roomId=880003", 0);
            },
            20000))
            << "no signalling resources of the group lesson's rooms: " << pathsAfter(before).toStdString();
        ASSERT_TRUE(waitUntil(
            [&] { return ("\n" + sinceLatestStart()).find("\ndemo-teacher lesson start") != std::string::npos; },
            30000))
            << "the group lesson's teacher did not notice the entry\n"
            << m_run->teacherOutput(kTeacher);
        EXPECT_TRUE(
            waitUntil([&] { return visible(names::cartoonStandRoom) || visible(names::cartoonSitRoom); }, 20000))
            << "the group lesson is not in the cartoon layout";
        shot("group-classroom", names::classroom);
    }

    // The group course's past lesson: its replay plays the group lesson's
    // messages (the exercise and the course recommendation it replays).
    void watchGroupReplay()
    {
        const QJsonObject card = m_hook.clickAt(names::groupCourse, 20, 20);
        ASSERT_TRUE(card.value("ok").toBool()) << m_hook.lastError().toStdString();
        ASSERT_TRUE(waitVisible(names::replayButton, 30000)) << "no replay entry on the group course";
        const qint64 before = lastSeq();
        ASSERT_TRUE(clicked(names::replayButton, 0));
        ASSERT_TRUE(waitVisible(names::replayRoom, 60000)) << "the replay did not open";
        EXPECT_TRUE(waitRequestAfter(before, "/playback/records", "roomId=880004", 20000))
            << "not the group lesson's recording: " << pathsAfter(before).toStdString();
        EXPECT_TRUE(waitRequestAfter(before, "/exercise_qa", "questionId=grp-exercise-q1", 60000))
            << "the replay did not send the exercise: " << pathsAfter(before).toStdString();
        EXPECT_TRUE(waitRequestAfter(before, "/recommend/list", "", 60000))
            << "the replay did not show the course recommendation: " << pathsAfter(before).toStdString();
        shot("group-replay", names::replayRoom);
    }

    // Who is on camera in the group lesson: the pictures of the widgets a
    // step shows people in (an object name and its index among the widgets
    // of that name) have content and change from one second to the next
    // twice in a row, as the first lesson's teacher tile does (see
    // keepsChanging), grabbed side by side. Each last picture lands beside
    // the step pictures as <shot>-<i>.png.
    struct Picture
    {
        QString name;
        int index;
        std::string what;
    };
    void picturesMove(const std::vector<Picture> &pictures, const std::string &shot)
    {
        const auto grabOne = [&](const Picture &p) {
            const QJsonObject reply = m_hook.request(QJsonObject{{"op", "grab"}, {"name", p.name}, {"index", p.index}});
            return QImage::fromData(QByteArray::fromBase64(reply.value("png").toString().toLatin1()), "PNG");
        };
        std::vector<QImage> last;
        std::vector<int> changes(pictures.size(), 0);
        for (const Picture &p : pictures)
            last.push_back(grabOne(p));
        // Each picture is grabbed until it has changed twice; one that has
        // is left alone, so that a busy machine spends its time on those
        // still to be seen and the check keeps pace with the lesson.
        waitUntil(
            [&] {
                sleepMs(500);
                bool all = true;
                for (size_t i = 0; i < pictures.size(); ++i) {
                    if (changes[i] >= 2)
                        continue;
                    const QImage next = grabOne(pictures[i]);
                    if (hasContent(next) && changedShare(last[i], next) > 0.0)
                        ++changes[i];
                    last[i] = next;
                    all = all && changes[i] >= 2;
                }
                return all;
            },
            20000, 0);
        for (size_t i = 0; i < pictures.size(); ++i) {
            m_shots->save(shot + "-" + std::to_string(i), last[i]);
            EXPECT_GE(changes[i], 2) << shot << ": " << pictures[i].what << " shows no moving picture";
        }
    }

    // The index of the visible group tile's video whose tile carries this
    // student's name (-1 when none does).
    int groupTileOf(const QString &student)
    {
        QJsonObject label;
        for (int i = 0; i < 16; ++i) {
            const QJsonObject found = m_hook.find(names::tileName, i);
            if (!found.value("found").toBool())
                break;
            if (found.value("visible").toBool() && found.value("text").toString() == student)
                label = found;
        }
        if (label.isEmpty())
            return -1;
        const QPoint middle(label.value("x").toInt() + label.value("width").toInt() / 2,
                            label.value("y").toInt() + label.value("height").toInt() / 2);
        for (int i = 0; i < 16; ++i) {
            const QJsonObject tile = m_hook.find(names::tileVideo, i);
            if (!tile.value("found").toBool())
                break;
            const QRect box(tile.value("x").toInt(), tile.value("y").toInt(), tile.value("width").toInt(),
                            tile.value("height").toInt());
            if (tile.value("visible").toBool() && box.contains(middle))
                return i;
        }
        return -1;
    }

    // The classmates' tiles of the group list, by name.
    std::vector<Picture> classmateTiles()
    {
        std::vector<Picture> tiles;
        for (const char *student : {"陈一帆", "周可可"}) {
            const int index = groupTileOf(QString::fromUtf8(student));
            EXPECT_GE(index, 0) << "no tile of " << student;
            if (index >= 0)
                tiles.push_back({names::tileVideo, index, std::string("the tile of ") + student});
        }
        return tiles;
    }

    // After a move of the group's publishing (1000012): the student sends
    // into `into` (unless it is empty) and no longer into `outOf`.
    void checkPublishing(const char *step, const QString &into, const QString &outOf)
    {
        QStringList rooms;
        EXPECT_TRUE(waitUntil(
            [&] {
                rooms = publishingRooms();
                return !rooms.contains(QStringLiteral("?")) && (into.isEmpty() || rooms.contains(into))
                       && !rooms.contains(outOf);
            },
            8000))
            << step << ": the student publishes into \"" << rooms.join(' ').toStdString() << "\", wanted "
            << (into.isEmpty() ? std::string("any room") : into.toStdString()) << " but not " << outOf.toStdString();
    }

    // The student reads a line of the voice talk into the simulated
    // microphone: once the line is the one to read, a click on the
    // microphone starts the reading, a second one ends it after a second
    // and a half of it; the line then shows the score that the school saved.
    void readTalkLine(const QString &sentenceId, int score)
    {
        const std::string id = sentenceId.toStdString();
        ASSERT_TRUE(waitUntil(
            [&] {
                return m_hook.property(sentenceId, "highlighted").value("value").toBool()
                       && visible(names::voiceTalkMic);
            },
            15000))
            << id << " did not become the line to read";
        ASSERT_TRUE(clicked(names::voiceTalkMic)) << id;
        EXPECT_TRUE(waitUntil(
            [&] { return m_hook.property(names::voiceTalkRing, "value").value("value").toInt() >= 1500; }, 10000))
            << id << ": the reading does not run";
        ASSERT_TRUE(clicked(names::voiceTalkMic)) << id;
        EXPECT_TRUE(
            waitUntil([&] { return m_hook.property(sentenceId, "score").value("value").toInt(-1) == score; }, 20000))
            << id << " shows no score " << score << " but "
            << m_hook.property(sentenceId, "score").value("value").toInt(-1);
        shot("group-read-" + id, names::classroom);
    }

    // What the voice talk left at the school: each line the student read
    // saved with its uploaded recording, and the talk's settlement; the
    // temporary group's resources were asked for, and the talk did not end
    // early (no notice that the student left it).
    void checkTalkSaves(qint64 enteredAt)
    {
        EXPECT_TRUE(waitRequestAfter(enteredAt, "/live/getTempResources", "tempLiveId=880023", 5000))
            << "no temporary group of the talk: " << pathsAfter(enteredAt).toStdString();
        QJsonObject saved;
        bool settled = false;
        for (const QJsonValue &value : requestsEndingWith("/user/live/interact/answer/save")) {
            const QJsonObject request = value.toObject();
            if (request.value("seq").toVariant().toLongLong() <= enteredAt)
                continue;
            const QJsonObject body = QJsonDocument::fromJson(request.value("body").toString().toUtf8()).object();
            if (body.value("questionId").toString() != "vt-topic-1")
                continue;
            EXPECT_EQ(body.value("logId").toString().toStdString(), "grp-talk-1");
            if (body.value("talkSettlement").toBool())
                settled = true;
            else
                saved.insert(body.value("sentenceId").toString(), body.value("answer").toString());
        }
        for (const char *id : {"vt-s1", "vt-s3"}) {
            const QJsonObject answer = QJsonDocument::fromJson(saved.value(id).toString().toUtf8()).object();
            EXPECT_TRUE(answer.value("recordUrl").toString().contains("/storage/files/"))
                << id << " was not saved with its recording: " << saved.value(id).toString().toStdString();
            EXPECT_FALSE(answer.value("voiceData").toObject().isEmpty()) << id << " was saved without its score";
        }
        EXPECT_EQ(saved.size(), 2) << "lines saved: " << saved.keys().join(' ').toStdString();
        EXPECT_TRUE(settled) << "the talk was not settled";
    }
};

TEST_F(GroupLesson, Attend)
{
    m_paced = true;
    ASSERT_NO_FATAL_FAILURE(startRun("rtc_tencent", "group"));
    ASSERT_NO_FATAL_FAILURE(logIn());
    ASSERT_NO_FATAL_FAILURE(pickStudentAndSeeCourses());
    ASSERT_NO_FATAL_FAILURE(pace(1));
    ASSERT_NO_FATAL_FAILURE(enterGroupLesson());

    // Leaving and entering again while the class is on: the room asks for
    // what is under way, and the lesson plays again from the new entry.
    ASSERT_TRUE(waitPlayed("greeting", 30000));
    ASSERT_NO_FATAL_FAILURE(leaveClassroom("group-left"));
    const qint64 leftAt = lastSeq();
    m_tapFrom = m_tap->count();
    m_seqFrom = leftAt;
    ASSERT_NO_FATAL_FAILURE(pace(0));
    ASSERT_NO_FATAL_FAILURE(enterGroupLesson());
    EXPECT_TRUE(waitRequestAfter(leftAt, "/user/live/v2/status", "", 20000))
        << "the room did not ask what is under way";

    const std::vector<LessonStep> steps = {
        {"class-on"},
        {"greeting"},
        {"assistant-class-on", nullptr, nullptr, "cartoonSitRoom"},
        {"group-room"},
        {"group-room-back"},
        {"assistant-class-off"},
        {"emergency-switch", nullptr, nullptr, "cartoonStandRoom"},
        {"lecturer-link-mic", nullptr, nullptr, "videoLinkMic"},
        {"lecturer-link-mic-student"},
        {"lecturer-link-mic-camera"},
        {"lecturer-link-mic-student-end"},
        {"lecturer-link-mic-end", nullptr, nullptr, nullptr, "videoLinkMic"},
        {"student-link-mic", nullptr, nullptr, "videoLinkMic"},
        {"student-link-mic-camera"},
        {"student-link-mic-end"},
        {"link-mic-end", nullptr, nullptr, nullptr, "videoLinkMic"},
        {"hands-up", nullptr, nullptr, "groupHandsUp"},
        {"hands-up-end", nullptr, nullptr, nullptr, "groupHandsUp"},
        {"speaking", "/user/live/group/getSpeakResult"},
        {"like", nullptr, nullptr, "likeAnimation"},
        {"raised-hand", nullptr, nullptr, "m_handupLabel"},
        {"speech"},
        {"speaking-end", nullptr, nullptr, nullptr, "groupHandsUp"},
        {"speaking-again", "/user/live/group/getSpeakResult"},
        {"speaking-forced-end", nullptr, nullptr, nullptr, "groupHandsUp"},
        {"exercise", "/exercise_qa", "questionId=grp-exercise-q1"},
        {"pk-score"},
        {"pk-score-opponent"},
        {"combo"},
        {"exercise-end", "/user/live/group/getPkResult"},
        {"ranking", "/ranking", nullptr, "interactRanking"},
        {"ranking-end", nullptr, nullptr, nullptr, "interactRanking"},
        {"voice-talk", "/user/live/interact/topic/detail", "vt-topic-1", "voiceTalk"},
        {"voice-talk-pairing", "/live/getTempResources", "tempLiveId=880023"},
        {"voice-talk-turn-1"},
        {"voice-talk-partner-score"},
        {"voice-talk-turn-3"},
        {"voice-talk-over", nullptr, nullptr, "voiceTalkResult"},
        {"voice-talk-end", nullptr, nullptr, nullptr, "voiceTalk"},
        {"speech-agreed", nullptr, nullptr, nullptr, nullptr, "老师已同意发言，快和老师交流吧~"},
        {"speech-refused", nullptr, nullptr, nullptr, nullptr, "老师没有同意你的发言请求，先认真听讲吧~"},
        {"speak-invitation", nullptr, nullptr, "speakInvitePop"},
        {"course-recommend", "/recommend/list", nullptr, "courseRecommend"},
        {"course-recommend-end", nullptr, nullptr, nullptr, "courseRecommend"},
        {"final-pk", "/user/live/group/getFinalPkResult"},
        {"homework", "/push_homework"},
        {"homework-collect", "/user/homework/submit", "grp-homework-1"},
        {"evaluation", "/user/course/evaluationTag/query", nullptr, "evaluationCard"},
        {"goodbye"},
        {"class-off"},
    };
    // The class on marks the lecturer's class as on in the classroom (the
    // student, back in the running lesson, already sits in the lecturer's
    // room, which already says the class is live: the class on changes
    // neither). At class off that room says the class is over (status 3),
    // and so does the assistant's room at the assistant's class off. The
    // link-mic card shows the student the teacher chose, and waits again
    // when that student's turn ends. The team competition's bars step up by
    // each judged answer. The badge of the local student's run of right
    // answers shows the teacher's count (3; the exercise page's answer made
    // it 2).
    const std::vector<StepReading> readings = {
        {"class-on", names::classroom, "teacherClassOn", 1, true},
        {"class-off", names::cartoonStandRoom, "liveStatus", 3, true},
        {"assistant-class-off", names::cartoonSitRoom, "liveStatus", 3, true},
        {"lecturer-link-mic-student", names::linkMicVideo, "currentIndex", 1, true},
        {"lecturer-link-mic-student-end", names::linkMicVideo, "currentIndex", 0, true},
        {"student-link-mic", names::linkMicVideo, "currentIndex", 1, true},
        {"student-link-mic-end", names::linkMicVideo, "currentIndex", 0, true},
        {"pk-score", names::pkOwnBar, "value", 1, false},
        {"pk-score-opponent", names::pkOpponentBar, "value", 1, false},
        {"combo", names::comboBadge, "combo", 3, true},
        {"voice-talk-partner-score", "vt-s2", "score", 92, true},
    };
    // The tile of the student who speaks says so until the speech ends.
    const std::vector<StepText> textChecks = {
        {"speaking", names::tileStatus, "发言中", true},
        {"speech", names::tileStatus, "发言中", true},
        {"speaking-end", names::tileStatus, "发言中", false},
        {"speaking-again", names::tileStatus, "发言中", true},
        {"speaking-forced-end", names::tileStatus, "发言中", false},
    };
    ASSERT_NO_FATAL_FAILURE(playSteps(steps, readings, textChecks, [&](const std::string &step) {
        // Everyone on camera shows in the room: the lecturer in the
        // lecturer's room and the classmates in their tiles from class on,
        // the assistant in the assistant's room, and each classmate put on
        // the link-mic in its card.
        if (step == "class-on") {
            std::vector<Picture> pictures = classmateTiles();
            pictures.insert(pictures.begin(), {names::teacherTile, 0, "the lecturer's tile"});
            picturesMove(pictures, "group-class-on-pictures");
        }
        if (step == "assistant-class-on")
            picturesMove({{names::teacherTile, 0, "the assistant's tile"}}, "group-assistant-picture");
        if (step == "lecturer-link-mic-camera" || step == "student-link-mic-camera")
            picturesMove({{names::linkMicVideo, 0, "the link-mic card"}}, "group-" + step);
        // Mid-lesson, with the pushed homework page up: the back button
        // takes a pointer's click, and 取消 keeps the student in.
        if (step == "homework") {
            ASSERT_NO_FATAL_FAILURE(backByPointer(names::classroom, names::backButton));
            shot("group-homework-confirm", names::classroom);
            ASSERT_TRUE(pointerClicked(names::exitCancel));
            EXPECT_TRUE(waitUntil([&] { return !visible(names::exitConfirm); }, 10000))
                << "a pointer click on 取消 left the confirmation up";
            EXPECT_TRUE(visible(names::classroom));
        }
        if (step == "speak-invitation") {
            // The student agrees to talk.
            ASSERT_TRUE(clicked(names::speakInviteAgree));
            EXPECT_TRUE(waitUntil([&] { return !visible(names::speakInvitePop); }, 10000))
                << "the invitation stays after it was agreed to";
        }
        // The group's move into the assistant's room (880013, where the
        // student sits since the assistant's class began), out of the
        // group's own room (880033), and out of the assistant's room again.
        if (step == "group-room")
            checkPublishing("group-room", "880013", "880033");
        if (step == "group-room-back")
            checkPublishing("group-room-back", QString(), "880013");
        // The exercise page answers at once: its answer's run of right
        // answers (2) is on the badge before the teacher's count comes.
        if (step == "exercise")
            EXPECT_TRUE(waitUntil(
                [&] { return m_hook.property(names::comboBadge, "combo").value("value").toInt(-1) == 2; }, 30000))
                << "the exercise page's answer did not reach the badge";
        // The student reads the own lines of the voice talk.
        if (step == "voice-talk-turn-1")
            ASSERT_NO_FATAL_FAILURE(readTalkLine("vt-s1", 82));
        if (step == "voice-talk-turn-3")
            ASSERT_NO_FATAL_FAILURE(readTalkLine("vt-s3", 90));
        // The student leaves the evaluation card open, and the team
        // result's gold box shut: the exit below must come over both.
    }));
    checkRequests(steps, leftAt);
    // The speech that ends (speaking-end) is a classmate's: the group's
    // speech result and the speech flow both name 30002, so the step does
    // not ask the likes, which only the local student's own speech asks.
    EXPECT_FALSE(waitRequestAfter(leftAt, "/user/live/group/likesCount", "", 0))
        << "the likes were asked for a classmate's speech";
    checkTalkSaves(leftAt);
    // The exercise page saved the student's answer with the school.
    EXPECT_TRUE(waitRequestAfter(leftAt, "/user/live/interact/answer/save", "grp-exercise-q1", 5000))
        << "the exercise page's answer did not reach the school server";
    ASSERT_TRUE(waitPlayed("class-off", 30000));
    sleepMs(1000);
    for (const QString &card :
         {names::voteCard, names::voteResult, names::videoLinkMic, names::speakInvitePop, names::praiseBoard,
          names::redPacket, names::interactRanking, names::courseRecommend, names::voiceTalk})
        EXPECT_FALSE(visible(card)) << card.toStdString() << " is still up after class off";
    EXPECT_TRUE(visible(names::evaluationCard)) << "the evaluation card the student left open is gone";
    ASSERT_NO_FATAL_FAILURE(classOffAndLeave());
    checkClientLogSize();
    ASSERT_NO_FATAL_FAILURE(watchGroupReplay());
    ASSERT_NO_FATAL_FAILURE(leaveReplay("group-replay-left"));
}

// A short group lesson whose messages carry numbers outside their ranges
// (team points, the voice talk's turns and scores, ids of exercises, talks
// and speeches): the client drops them, stays up, and a vote after them
// still opens. The checking builds report any conversion out of range.
TEST_F(GroupLesson, OutOfRangeNumbersChangeNothing)
{
    setenv("KWO_RUN_GROUP_LESSON",
           (std::string(KWO_SOURCE_DIR) + "/tools/school-sim/data/lessons/out-of-range-lesson.json").c_str(), 1);
    ASSERT_NO_FATAL_FAILURE(startRun("rtc_tencent", "out-of-range"));
    ASSERT_NO_FATAL_FAILURE(logIn());
    ASSERT_NO_FATAL_FAILURE(pickStudentAndSeeCourses());
    ASSERT_NO_FATAL_FAILURE(enterGroupLesson());
    ASSERT_TRUE(waitPlayed("voice-talk", 60000)) << m_run->teacherOutput(kTeacher);
    EXPECT_TRUE(waitVisible(names::voiceTalk, 30000)) << "the voice talk did not open";
    ASSERT_TRUE(waitTeacherLine("demo-teacher lesson end", 90000, kTeacher)) << m_run->teacherOutput(kTeacher);
    EXPECT_TRUE(waitVisible(names::voteCard, 30000)) << "the vote after the out-of-range messages did not open";
    shot("out-of-range-vote", names::classroom);
    EXPECT_TRUE(m_run->running()) << m_run->output();
    // A first entry of a group lesson, over: the student leaves by the
    // mouse with the vote card open.
    ASSERT_NO_FATAL_FAILURE(leaveClassroom("out-of-range-left"));
}

// No RTC SDK of that vendor is bound in the product: entering the lesson
// shows the failed start, and the client stays usable.
TEST_F(LessonEndToEnd, RtcAgoraFailedStart)
{
    ASSERT_NO_FATAL_FAILURE(startRun("rtc_agora"));
    ASSERT_NO_FATAL_FAILURE(logIn());
    ASSERT_NO_FATAL_FAILURE(pickStudentAndSeeCourses());
    ASSERT_TRUE(clicked(names::liveLessonButton));
    QJsonObject box;
    const bool shown = waitUntil(
        [&] {
            box = m_hook.find(names::messageBoxText);
            return box.value("found").toBool() && box.value("visible").toBool();
        },
        60000);
    shot("failed-start", {});
    ASSERT_TRUE(shown) << "no message about the failed start";
    EXPECT_EQ(box.value("text").toString().toStdString(), "SDK登录失败");
    EXPECT_FALSE(requestsEndingWith("/live/getResources").isEmpty());
    ASSERT_TRUE(m_hook.key(names::messageBoxText, "Return").value("ok").toBool()) << m_hook.lastError().toStdString();
    EXPECT_TRUE(waitUntil([&] { return !visible(names::messageBoxText); }, 10000));
    shot("after-failed-start", {});
}

// A second run.sh on another demo folder, while a run is going: the second
// client cannot run in the same session; the second run says so, ends with
// an error and leaves none of its programs running, and the first run goes on.
TEST_F(LessonEndToEnd, SecondRunSaysWhyItCannotStart)
{
    ASSERT_NO_FATAL_FAILURE(startRun("rtc_tencent", "second-run"));
    const std::string demo2 = m_output + "/demo2";
    const std::string out2 = m_output + "/run2.out";
    const std::string command = "KWO_DEMO_DIR='" + demo2 + "' KWO_AUTOMATION='" + m_output
                                + "/hook/second.sock' timeout 180 /bin/bash '" + std::string(KWO_SOURCE_DIR)
                                + "/run.sh' > '" + out2 + "' 2>&1 < /dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    const std::string output = testsupport::readFile(out2);
    EXPECT_NE(WEXITSTATUS(status), 0) << output;
    EXPECT_NE(WEXITSTATUS(status), 124) << "the second run did not end\n" << output;
    EXPECT_NE(output.find("a second client cannot run in the same session"), std::string::npos) << output;
    const testsupport::RunFolder second(demo2 + "/run");
    for (const char *program : {"school-sim", "broker", "demo-teacher", "client"})
        EXPECT_FALSE(testsupport::processRuns(second.pid(program))) << "the second run left its " << program;
    EXPECT_TRUE(m_run->running()) << "the first run ended";
    EXPECT_TRUE(visible(names::loginPhone)) << "the first client does not answer";
}

// Ctrl+C in run.sh's terminal: the client ends first, while the services
// it logs out from still run; run.sh says nothing alarming, every program
// of the run ends and the client leaves no socket behind.
TEST_F(LessonEndToEnd, InterruptEndsTheClientFirstAndLeavesNoSocket)
{
    ASSERT_NO_FATAL_FAILURE(startRun("rtc_tencent", "interrupt", true));
    ASSERT_NO_FATAL_FAILURE(logIn());
    ASSERT_NO_FATAL_FAILURE(pickStudentAndSeeCourses());
    m_hook.close();
    const testsupport::RunFolder &run = m_run->runFolder();
    const pid_t programs[] = {run.pid("client"), run.pid("school-sim"), run.pid("broker"), run.pid("demo-teacher")};
    EXPECT_EQ(m_run->interrupt(60000), 130) << m_run->output();
    for (const pid_t pid : programs)
        EXPECT_FALSE(testsupport::processRuns(pid)) << "pid " << pid << " still runs";
    const std::string said = testsupport::readFile(m_output + "/run.out");
    EXPECT_EQ(said.find("ended with status"), std::string::npos) << said;
    EXPECT_EQ(said.find("\x1b["), std::string::npos) << "coloured lines on the terminal:\n" << said;
    // The client logged out while the server still answered.
    const std::string clientLog = clientLogLines("received: the program ends", 5);
    EXPECT_NE(clientLog, "") << "the client did not take the interrupt as its end";
    std::vector<std::string> left;
    for (const char *folder : {"tmp", "home", "hook", "demo"}) {
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(m_output + "/" + folder, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_socket(ec))
                left.push_back(it->path().string());
        }
    }
    EXPECT_TRUE(left.empty()) << "sockets left: " << ::testing::PrintToString(left);
}

} // namespace
