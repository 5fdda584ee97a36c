/*
 * Joins a broker, a school server and the mosquitto command-line clients into one surrounding for
 * the SDK. The constructor brings up the server only when the broker runs, writes the ini file
 * that points at the server, and serves a resources reply that points at the broker. Messages go
 * out through mosquitto_pub processes and come back as lines printed by one mosquitto_sub process.
 * Shared harnesses are found by the options they were first made with, and reset() must bring
 * everything back to those before the next use.
 */
#include "SdkHarness.h"
#include "JsonQuoted.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace testsupport {

namespace {

const char *kPub = "/usr/bin/mosquitto_pub";
const char *kSub = "/usr/bin/mosquitto_sub";

using testsupport::jsonQuoted;

// A publication counts once mosquitto_pub has ended well; anything else is
// said, so that a test that waits for the message in vain tells why.
bool pubEnded(ChildProcess &pub, int timeoutMs)
{
    const int code = pub.waitExit(timeoutMs);
    if (code == 0)
        return true;
    // A negative code stands for a process still running when the time was up.
    if (code < 0)
        std::fprintf(stderr, "mosquitto_pub did not end within %d ms\n", timeoutMs);
    else
        std::fprintf(stderr, "mosquitto_pub ended with %d\n", code);
    return false;
}

} // namespace

SdkHarness::SdkHarness()
    : SdkHarness(Options())
{
}

SdkHarness::SdkHarness(const Options &options)
    : m_options(options)
    , m_firstOptions(options)
{
    // Each early return leaves the server or the ini path unset, which is how ok() learns of it.
    if (!m_broker.ok())
        return;
    m_sim = std::make_unique<SchoolSim>(m_options.sim);
    if (!m_sim->ok())
        return;
    m_iniPath = m_dir.write("RyCommon.ini", "[Profile]\nHost=http://127.0.0.1:" + std::to_string(m_sim->port()) + "\n");
    serveResources();
}

SdkHarness::~SdkHarness()
{
    stopListening();
}

bool SdkHarness::ok() const
{
    return !m_resetFailed && m_broker.ok() && m_sim && m_sim->ok() && !m_iniPath.empty();
}

bool SdkHarness::Options::operator==(const Options &other) const
{
    return roomId == other.roomId && userId == other.userId && userSid == other.userSid
           && heartBeatInterval == other.heartBeatInterval && heartBeatOffset == other.heartBeatOffset
           && offlineSignal == other.offlineSignal && keepAliveTime == other.keepAliveTime
           && systemTime == other.systemTime && sim == other.sim;
}

SdkHarness &SdkHarness::shared()
{
    return shared(Options());
}

SdkHarness &SdkHarness::shared(const Options &options)
{
    static std::vector<std::unique_ptr<SdkHarness>> started;
    for (auto &harness : started) {
        // The first options are compared, not the current ones, so a harness is still found after
        // setKeepAliveTime() changed its copy.
        if (harness->m_firstOptions == options) {
            // One whose broker or server cannot be readied gives way to a new one.
            if (!harness->reset())
                harness = std::make_unique<SdkHarness>(options);
            return *harness;
        }
    }
    started.push_back(std::make_unique<SdkHarness>(options));
    return *started.back();
}

bool SdkHarness::reset()
{
    stopListening();
    // Must come before serveResources() below, which builds its reply from these options.
    m_options = m_firstOptions;
    // Set ahead of the work, so that every early return leaves ok() false; only the last step
    // clears it.
    m_resetFailed = true;
    if (!m_sim || m_iniPath.empty())
        return false;
    std::error_code error;
    // The paths are gathered first, so that the folder does not change while it is being walked.
    std::vector<std::filesystem::path> left;
    for (const auto &entry : std::filesystem::directory_iterator(m_dir.path(), error)) {
        if (entry.path() != m_iniPath)
            left.push_back(entry.path());
    }
    for (const auto &path : left) {
        // A later removal that succeeds would clear the error, so nothing more is removed after
        // the first failure. An error of the walk itself stops the removals too.
        if (!error)
            std::filesystem::remove_all(path, error);
    }
    if (error) {
        std::fprintf(stderr, "the harness's folder was not emptied: %s\n", error.message().c_str());
        return false;
    }
    // The order counts: the server's reset() drops every added route, the resources reply among
    // them, so that reply is served last.
    if (!m_broker.restart() || !m_sim->reset() || !serveResources())
        return false;
    m_resetFailed = false;
    return true;
}

std::string SdkHarness::topic(const std::string &leaf) const
{
    // With the default room, "chat" becomes "kwo/880001/chat".
    return "kwo/" + std::to_string(m_options.roomId) + "/" + leaf;
}

std::string SdkHarness::resourcesData() const
{
    auto entry = [](const std::string &catlog, const std::string &types, const std::string &name) {
        return "{\"catlog\":" + jsonQuoted(catlog) + ",\"messageType\":" + jsonQuoted(types)
               + ",\"name\":" + jsonQuoted(name) + "}";
    };
    // One entry may name several message types, as "2010405,2010401" does for the state topic. The
    // last entry is neither for sending nor for subscribing.
    const std::string topics = "[" + entry("send", "", topic("room")) + "," + entry("send", "2020201", topic("chat"))
                               + "," + entry("send", "2010405,2010401", topic("state")) + ","
                               + entry("subscribe", "", downTopic()) + "," + entry("subscribe", "", p2pTopic()) + ","
                               + entry("other", "2010101", topic("ignored")) + "]";
    // The client id ends in the process id: for user s-1 in process 4242 it is "sdk-s-1-4242".
    // Texts go through jsonQuoted, numbers are written bare.
    return "{\"signalSolution\":{\"brokenUrl\":" + jsonQuoted(m_broker.address())
           + ",\"instanceId\":\"local\",\"host\":\"127.0.0.1\",\"keepAliveTime\":"
           + std::to_string(m_options.keepAliveTime) + ",\"topicAliyunMqtts\":{\"clientId\":"
           + jsonQuoted("sdk-" + m_options.userId + "-" + std::to_string(::getpid()))
           + ",\"username\":" + jsonQuoted(m_broker.user()) + ",\"password\":" + jsonQuoted(m_broker.password())
           + ",\"expireTimestamp\":0,\"topics\":" + topics + "}},\"userSid\":" + jsonQuoted(m_options.userSid)
           + ",\"systemTime\":" + std::to_string(m_options.systemTime)
           + ",\"heartBeatInterval\":" + std::to_string(m_options.heartBeatInterval)
           + ",\"heartBeatOffset\":" + std::to_string(m_options.heartBeatOffset)
           + ",\"offlineSignal\":" + std::to_string(m_options.offlineSignal) + "}";
}

bool SdkHarness::serveResources()
{
    return m_sim
           && m_sim->addRoute("{\"method\":\"GET\",\"path\":\"/channel/getSignalResources\",\"json\":"
                              "{\"success\":true,\"code\":200,\"message\":\"\",\"data\":"
                              + resourcesData() + "}}");
}

bool SdkHarness::setKeepAliveTime(int seconds)
{
    // Only the current options change, so reset() goes back to the first value.
    m_options.keepAliveTime = seconds;
    return serveResources();
}

bool SdkHarness::serveOfflineMessages(const std::vector<std::string> &texts)
{
    std::string list = "[";
    // The comma goes before each text but the first: a and b give ["a","b"], and no texts give [].
    for (size_t i = 0; i < texts.size(); ++i)
        list += (i ? "," : "") + jsonQuoted(texts[i]);
    list += "]";
    return m_sim
           && m_sim->addRoute("{\"method\":\"GET\",\"path\":\"/message/getOfflineMessage\",\"json\":"
                              "{\"success\":true,\"code\":200,\"message\":\"\",\"data\":{\"messages\":"
                              + list + "}}}");
}

std::string SdkHarness::teacherText(int type, const std::string &code, const std::string &body,
                                    const std::string &extraMembers)
{
    // The body becomes a JSON string, so JSON passed as body arrives as text inside the message.
    // The extra members go in unquoted and must be complete, such as "seq":3, with no comma at
    // either end. Type 7, code c and body hi start as 7|{"body":"hi","code":"c".
    return std::to_string(type) + "|{\"body\":" + jsonQuoted(body) + ",\"code\":" + jsonQuoted(code)
           + (extraMembers.empty() ? std::string() : "," + extraMembers)
           + ",\"user\":{\"id\":\"t-1\",\"name\":\"Teacher\",\"role\":1}}";
}

bool SdkHarness::runPub(const std::vector<std::string> &args)
{
    ChildProcess pub;
    if (!pub.start(kPub, args)) {
        std::fprintf(stderr, "mosquitto_pub did not start: %s\n", std::strerror(errno));
        return false;
    }
    return pubEnded(pub, 5000);
}

bool SdkHarness::publish(const std::string &topicName, const std::string &payload)
{
    // With QoS 1 mosquitto_pub waits for the broker's acknowledgement, so true means that the
    // broker has the message, not that a subscriber heard it.
    return runPub({"-h", "127.0.0.1", "-p", std::to_string(m_broker.port()), "-u", m_broker.user(), "-P",
                   m_broker.password(), "-q", "1", "-t", topicName, "-m", payload});
}

bool SdkHarness::publishUntil(const std::string &topicName, const std::string &payload,
                              const std::function<bool(int ms)> &heardWithin)
{
    // A listener that is slow to report may get the payload more than once, so callers must bear
    // repeats. A publication that fails ends the attempts at once.
    for (int i = 0; i < 10; ++i) {
        if (!publish(topicName, payload))
            return false;
        if (heardWithin(1000))
            return true;
    }
    return false;
}

bool SdkHarness::publishLines(const std::string &topicName, const std::vector<std::string> &payloads)
{
    std::unique_ptr<ChildProcess> pub = startPublishingLines(topicName, payloads);
    return pub && pubEnded(*pub, 10000);
}

std::unique_ptr<ChildProcess> SdkHarness::startPublishingLines(const std::string &topicName,
                                                               const std::vector<std::string> &payloads)
{
    std::string text;
    // With -l each line is a message of its own, so a line break inside a payload would split it
    // in two.
    for (const std::string &payload : payloads)
        text += payload + "\n";
    // The counter gives each call its own file, so a publisher that is still reading does not have
    // its lines overwritten by the next.
    const std::string file = m_dir.write("teacher-lines-" + std::to_string(++m_lineFiles) + ".txt", text);
    // mosquitto_pub reads the lines from standard input; the shell only
    // redirects it from the test's own file.
    auto pub = std::make_unique<ChildProcess>();
    // The first argument after the script is $0, here the program, and the port is $1. Passed this
    // way, the values are not parsed as shell text. Through exec the shell becomes mosquitto_pub,
    // so stopping the process or reading its exit code concerns the publisher itself.
    if (!pub->start("/bin/sh",
                    {"-c", "exec \"$0\" -h 127.0.0.1 -p \"$1\" -u \"$2\" -P \"$3\" -q 1 -t \"$4\" -l < \"$5\"", kPub,
                     std::to_string(m_broker.port()), m_broker.user(), m_broker.password(), topicName, file}))
        return nullptr;
    return pub;
}

bool SdkHarness::listen(const std::string &topicFilter)
{
    // There is one listener at a time; a new filter replaces the old one, and lines not yet read
    // from it are lost.
    stopListening();
    m_listener = std::make_unique<ChildProcess>();
    // Line-buffered, so that the subscription's acknowledgement is seen
    // before any message arrives.
    if (!m_listener->start("/usr/bin/stdbuf",
                           {"-oL", kSub, "-h", "127.0.0.1", "-p", std::to_string(m_broker.port()), "-u",
                            m_broker.user(), "-P", m_broker.password(), "-q", "1", "-v", "-d", "-t", topicFilter}))
        return false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        const std::string line = m_listener->readLine(500);
        // The -d option makes mosquitto_sub print its protocol steps, this one among them. A
        // message published before it could be missed.
        if (line.find("SUBACK") != std::string::npos)
            return true;
    }
    return false;
}

std::string SdkHarness::nextHeard(int timeoutMs)
{
    if (!m_listener)
        return {};
    // The end is fixed once, so lines passed over below do not lengthen the wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return {};
        const std::string line = m_listener->readLine(static_cast<int>(left));
        // An empty line is not taken as the end; only the deadline ends the wait without a
        // message.
        if (line.empty())
            continue;
        // Debug lines of the client start with "Client "; the rest are
        // "topic payload" lines.
        if (line.rfind("Client ", 0) == 0 || line.rfind("Subscribed", 0) == 0)
            continue;
        return line;
    }
}

void SdkHarness::stopListening()
{
    if (m_listener) {
        // Dropping the process as well makes nextHeard() return empty at once and a second call
        // here do nothing.
        m_listener->stop();
        m_listener.reset();
    }
}

} // namespace testsupport
