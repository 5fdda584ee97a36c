#include "network/KWONetworkDecetor.h"
#include "network/NetWorkMonitorThreadByTcpSocket.h"

#include "QtTestHelpers.h"
#include "TempDir.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWaitCondition>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <atomic>
#include <memory>

using testsupport::qstr;
using testsupport::waitUntil;

namespace {

// A loopback port that takes no connection: its listening socket has a
// backlog of one, filled at once, so further connection attempts wait
// unanswered until they give up.
class SilentHost
{
public:
    SilentHost()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), length) != 0 || ::listen(m_fd, 0) != 0
            || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_filler.connectToHost(QHostAddress::LocalHost, m_port);
        if (!m_filler.waitForConnected(3000))
            m_port = 0;
    }
    ~SilentHost()
    {
        m_filler.abort();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    quint16 port() const { return m_port; }

private:
    int m_fd = -1;
    quint16 m_port = 0;
    QTcpSocket m_filler;
};

// A name server that never answers: each lookup hangs until the test lets
// it go (at the latest when the resolver goes).
class HangingResolver
{
public:
    ~HangingResolver() { letGo(); }

    HostLookup::Resolver resolver() const
    {
        const std::shared_ptr<State> state = m_state;
        return [state](const QString &) {
            ++state->started;
            QMutexLocker locker(&state->mutex);
            while (!state->open)
                state->opened.wait(&state->mutex);
            return QList<QHostAddress>();
        };
    }
    int started() const { return m_state->started.load(); }
    void letGo()
    {
        QMutexLocker locker(&m_state->mutex);
        m_state->open = true;
        m_state->opened.wakeAll();
    }

private:
    struct State
    {
        QMutex mutex;
        QWaitCondition opened;
        bool open = false;
        std::atomic<int> started{0};
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// One probe run with its resolver; the probe is ended before it goes, even
// when a check failed while it still waited on a hanging lookup.
struct ProbeRun
{
    ProbeRun(quint16 port, int timeoutMs)
        : probe(QStringLiteral("probe.test"), port, timeoutMs)
        , results(&probe, &NetWorkMonitorThreadByTcpSocket::resultReady)
    {
    }
    ~ProbeRun()
    {
        hanging.letGo();
        probe.wait();
    }
    HangingResolver hanging;
    NetWorkMonitorThreadByTcpSocket probe;
    QSignalSpy results;
};

// A detector whose probe host is a TCP server of the test.
class KWONetworkDecetorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        port = server.serverPort();
        iniPath = qstr(
            dir.write("version.ini", "[Host]\nprobeHost=127.0.0.1\nprobePort=" + std::to_string(port) + "\n"));
    }

    std::unique_ptr<KWONetworkDecetor> makeDetector()
    {
        auto detector = std::make_unique<KWONetworkDecetor>(nullptr, iniPath);
        detector->setProbeIntervalMs(50);
        detector->setProbeTimeoutMs(2000);
        return detector;
    }

    QString silentIni(const SilentHost &host)
    {
        return qstr(
            dir.write("silent.ini", "[Host]\nprobeHost=127.0.0.1\nprobePort=" + std::to_string(host.port()) + "\n"));
    }

    // The test server under a host name, which the probe must look up.
    QString namedIni(const QString &host)
    {
        return qstr(dir.write("named.ini", "[Host]\nprobeHost=" + host.toStdString()
                                               + "\nprobePort=" + std::to_string(port) + "\n"));
    }

    static QList<bool> values(const QSignalSpy &spy)
    {
        QList<bool> out;
        for (const QList<QVariant> &signal : spy)
            out << signal.at(0).toBool();
        return out;
    }

    testsupport::TempDir dir;
    QTcpServer server;
    quint16 port = 0;
    QString iniPath;
};

TEST_F(KWONetworkDecetorTest, ProbeHostComesFromTheSettingsWithPublicDefault)
{
    KWONetworkDecetor configured(nullptr, iniPath);
    EXPECT_EQ(configured.probeHost(), "127.0.0.1");
    EXPECT_EQ(configured.probePort(), port);

    KWONetworkDecetor defaults(nullptr, qstr(dir.file("missing.ini")));
    EXPECT_EQ(defaults.probeHost(), "www.baidu.com");
    EXPECT_EQ(defaults.probePort(), 80);
}

TEST_F(KWONetworkDecetorTest, GoesOffLineAndBackWithOneChangeSignalEach)
{
    auto detector = makeDetector();
    QSignalSpy state(detector.get(), &KWONetworkDecetor::sglNetWorkState);
    QSignalSpy changed(detector.get(), &KWONetworkDecetor::sglNetWorkStateChanged);

    // On line at start: the first result is true and changes nothing.
    ASSERT_TRUE(waitUntil([&] { return state.size() >= 2; }));
    EXPECT_EQ(values(state), (QList<bool>{true, true}));
    EXPECT_TRUE(changed.isEmpty());

    server.close();
    ASSERT_TRUE(waitUntil([&] { return !changed.isEmpty(); }));
    const int offAt = state.size();
    ASSERT_TRUE(waitUntil([&] { return state.size() >= offAt + 3; }));
    EXPECT_EQ(values(changed), QList<bool>{false});
    EXPECT_FALSE(values(state).back());

    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, port)) << "the port was taken meanwhile";
    ASSERT_TRUE(waitUntil([&] { return changed.size() == 2; }));
    const int onAt = state.size();
    ASSERT_TRUE(waitUntil([&] { return state.size() >= onAt + 2; }));
    EXPECT_EQ(values(changed), (QList<bool>{false, true}));
    EXPECT_TRUE(values(state).back());

    // Every result is a state signal; the change signals sit where the value turns.
    const QList<bool> all = values(state);
    int turns = 0;
    bool last = true;
    for (bool v : all) {
        turns += (v != last);
        last = v;
    }
    EXPECT_EQ(turns, 2);
}

TEST_F(KWONetworkDecetorTest, CheckNetworkAnswersWithinItsTimeOut)
{
    auto detector = makeDetector();
    EXPECT_TRUE(detector->checkNetwork(3000));
    server.close();
    EXPECT_FALSE(detector->checkNetwork(3000));

    // A host that does not answer at all: false once the time-out is over.
    SilentHost host;
    ASSERT_NE(host.port(), 0);
    KWONetworkDecetor silent(nullptr, silentIni(host));
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_FALSE(silent.checkNetwork(300));
    EXPECT_GE(elapsed.elapsed(), 250);
    EXPECT_LT(elapsed.elapsed(), 10000);
}

TEST_F(KWONetworkDecetorTest, DestroyedWhileAProbeRunsEndsCleanly)
{
    // The probe of a host that does not answer is still waiting when the
    // detector goes; the probe ends on its own, and its late result reaches
    // no destroyed object.
    SilentHost host;
    ASSERT_NE(host.port(), 0);
    auto *detector = new KWONetworkDecetor(nullptr, silentIni(host));
    detector->setProbeIntervalMs(10);
    detector->setProbeTimeoutMs(300);
    QSignalSpy state(detector, &KWONetworkDecetor::sglNetWorkState);
    // Destroyed right after a probe began.
    ASSERT_TRUE(waitUntil([&] { return state.size() == 1; }));
    ASSERT_FALSE(state.at(0).at(0).toBool());
    testsupport::processEventsFor(50);
    delete detector;
    // The probe's wait ends meanwhile; nothing may crash when it does.
    testsupport::processEventsFor(600);
}

} // namespace

namespace {

TEST_F(KWONetworkDecetorTest, ProbeReportsWithinItsTimeOutWhateverTheLookupDoes)
{
    struct Case
    {
        const char *name;
        QString host;
        HostLookup::Resolver resolver; // empty: the system's, unless it hangs
        bool hangs;
        bool online;
    };
    const auto loopback = [](const QString &) { return QList<QHostAddress>{QHostAddress::LocalHost}; };
    const auto nothing = [](const QString &) { return QList<QHostAddress>(); };
    const QList<Case> cases = {
        {"answered by the resolver", QStringLiteral("probe.test"), loopback, false, true},
        {"looked up by the system", QStringLiteral("localhost"), {}, false, true},
        {"unknown to the resolver", QStringLiteral("probe.test"), nothing, false, false},
        {"resolver that never answers", QStringLiteral("probe.test"), {}, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HangingResolver hanging;

        // The background probe, then checkNetwork on the caller's thread.
        KWONetworkDecetor detector(nullptr, namedIni(c.host));
        detector.setProbeIntervalMs(10);
        detector.setProbeTimeoutMs(300);
        detector.setResolver(c.hangs ? hanging.resolver() : c.resolver);
        QSignalSpy state(&detector, &KWONetworkDecetor::sglNetWorkState);
        ASSERT_TRUE(waitUntil([&] { return state.size() >= 2; }, 30000));
        EXPECT_EQ(values(state).mid(0, 2), (QList<bool>{c.online, c.online}));
        EXPECT_EQ(detector.checkNetwork(300), c.online);
        if (c.hangs) {
            EXPECT_GE(hanging.started(), 3);
        }
    }
}

TEST_F(KWONetworkDecetorTest, ReleaseWhileTheLookupHangsEndsTheProbe)
{
    // A probe allowed ten minutes: only the request to stop can end it in time.
    ProbeRun run(port, 600000);
    run.probe.setResolver(run.hanging.resolver());
    run.probe.start();
    ASSERT_TRUE(waitUntil([&] { return run.hanging.started() == 1; }));
    run.probe.requestInterruption();
    ASSERT_TRUE(run.probe.wait(testsupport::scaledMs(30000)));
    ASSERT_EQ(run.results.size(), 1);
    EXPECT_FALSE(run.results.at(0).at(0).toBool());

    // The detector asks its running probe to stop when it goes; the
    // lookup's late answer then reaches nobody.
    HangingResolver hanging;
    auto *detector = new KWONetworkDecetor(nullptr, namedIni(QStringLiteral("probe.test")));
    detector->setProbeIntervalMs(10);
    detector->setProbeTimeoutMs(600000);
    detector->setResolver(hanging.resolver());
    QSignalSpy state(detector, &KWONetworkDecetor::sglNetWorkState);
    ASSERT_TRUE(waitUntil([&] { return hanging.started() == 1; }));
    delete detector;
    hanging.letGo();
    EXPECT_TRUE(state.isEmpty());
}

} // namespace
