#pragma once

#include "ChildProcess.h"
#include "MosquittoBroker.h"
#include "SchoolSim.h"
#include "TempDir.h"

#include <memory>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// The classroom SDK's outside world for one test: the local school server as
// business API, a mosquitto broker, the signalling resources reply that
// points at that broker, a "RyCommon.ini" aimed at the server, and a
// "teacher" that publishes classroom messages ("code|json") on the room's
// topics with mosquitto_pub.
//
// Topics of the resources reply (room R):
//   send  ""                  -> "kwo/R/room"   (the default topic)
//   send  "2020201"           -> "kwo/R/chat"
//   send  "2010405,2010401"   -> "kwo/R/state"
//   subscribe                 -> "kwo/R/down", "kwo/R/p2p/<userId>"
class SdkHarness
{
public:
    struct Options
    {
        int roomId = 880001;
        std::string userId = "s-1";
        std::string userSid = "sid-own";
        int heartBeatInterval = 1;
        int heartBeatOffset = 1;
        int offlineSignal = 1;
        int keepAliveTime = 5;
        long long systemTime = 1765566000000LL;
        // Passed to the school server: route folders and the "/files/" folder.
        SchoolSim::Options sim;

        bool operator==(const Options &other) const;
        bool operator!=(const Options &other) const { return !(*this == other); }
    };

    SdkHarness();
    explicit SdkHarness(const Options &options);
    // The process's harness with these options, for test programs whose
    // cases ctest runs several to a process (starting a school server costs
    // more than most cases do): made on the first call with them and readied
    // again by reset() on each later one, so that a case (or a suite) calls
    // it once, as its fixture is made; a call with other options makes a
    // harness of its own. A case that leaves the server busy for longer than
    // itself (answers held for a minute) is the only case of its suite.
    static SdkHarness &shared(const Options &options);
    static SdkHarness &shared();
    ~SdkHarness();
    SdkHarness(const SdkHarness &) = delete;
    SdkHarness &operator=(const SdkHarness &) = delete;

    bool ok() const;
    // Readies the harness for another case of the process: the broker
    // started afresh on its port (no session, subscription or held message
    // of the last case), the server's routes back to those of its data files
    // and the resources reply served again, its recorded requests gone, the
    // folder emptied but for the "RyCommon.ini", no listener, and the options
    // as first given. The server's storage uploads and notification socket
    // stay as they are. False, and ok() false, when a part of it failed.
    bool reset();
    const Options &options() const { return m_options; }
    SchoolSim &sim() { return *m_sim; }
    MosquittoBroker &broker() { return m_broker; }
    TempDir &dir() { return m_dir; }

    // The "RyCommon.ini" written into dir(), its [Profile] Host the server.
    std::string iniPath() const { return m_iniPath; }
    // The "data" object of the resources reply as JSON text.
    std::string resourcesData() const;
    // Serves that reply (again) on "/channel/getSignalResources".
    bool serveResources();
    // The MQTT keep-alive (seconds) of the resources reply; serves it again.
    bool setKeepAliveTime(int seconds);
    // Serves the texts as the "messages" of "/message/getOfflineMessage".
    bool serveOfflineMessages(const std::vector<std::string> &texts);

    std::string topic(const std::string &leaf) const;
    std::string downTopic() const { return topic("down"); }
    std::string p2pTopic() const { return topic("p2p/" + m_options.userId); }

    // The teacher publishes one payload on a topic (QoS 1); true when
    // mosquitto_pub ended successfully.
    bool publish(const std::string &topic, const std::string &payload);
    // Publishes payload on topic again and again (ten times at most) until
    // heardWithin(ms) says it was heard within ms after a publication: a
    // subscription follows the connection, so a first one may come too soon.
    // heardWithin waits in the caller's own way (its event loop or a poll).
    bool publishUntil(const std::string &topic, const std::string &payload,
                      const std::function<bool(int ms)> &heardWithin);
    // Publishes the payloads in order over one connection (no line breaks
    // inside a payload).
    bool publishLines(const std::string &topic, const std::vector<std::string> &payloads);
    // The same, but returns at once: the publisher runs until it has sent
    // them all or the returned process is stopped. Null when it did not start.
    std::unique_ptr<ChildProcess> startPublishingLines(const std::string &topic,
                                                       const std::vector<std::string> &payloads);
    // "type|{"code":..,"user":{..},"body":..}" from the teacher.
    static std::string teacherText(int type, const std::string &code, const std::string &body,
                                   const std::string &extraMembers = std::string());

    // Listens on a topic (wildcards allowed) until stopListening; returns
    // once the broker acknowledged the subscription.
    bool listen(const std::string &topicFilter);
    // The next "topic payload" line heard, empty when none came in time.
    std::string nextHeard(int timeoutMs);
    void stopListening();

private:
    bool runPub(const std::vector<std::string> &args);

    Options m_options;
    const Options m_firstOptions;
    TempDir m_dir;
    MosquittoBroker m_broker;
    std::unique_ptr<SchoolSim> m_sim;
    std::string m_iniPath;
    std::unique_ptr<ChildProcess> m_listener;
    int m_lineFiles = 0;
    bool m_resetFailed = false;
};

} // namespace testsupport
