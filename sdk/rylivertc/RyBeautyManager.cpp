/*
 * Runs a companion program and talks to it over a loopback connection. Switching on launches the
 * program, creates a client and tries to connect; later settings go through that client as JSON
 * texts. When the client times out, its callback hands over to a separate thread, which ends the
 * program and switches on again under the same mutex as the callers. A generation number ties a
 * time-out to the client that raised it. Switching off ends the programs and destroys the client.
 */
#include "rylivertc/RyBeautyManager.h"

#include "rylivertc/RyBeautyCommand.h"
#include "rylivertc/RyEngineLog.h"

#include "rycommon/RyLogParams.h"
#include "rylivertc/RyPackageFile.h"
#include "rylivertc/RyVerdilLibrary.h"
#include "rylivertc/RyVideoDeviceNames.h"

#include "rycommon/private/SocketClient.h"
#include "rycommon/private/UtilProgress.h"

#include <cerrno>
#include <chrono>
#include <unistd.h>

namespace RYL {

namespace {
constexpr int kConnectTries = 6;
constexpr auto kSettlePause = std::chrono::milliseconds(100);
constexpr int kGreenValues = 5;
constexpr auto kEndWait = std::chrono::milliseconds(1000);
constexpr auto kEndPoll = std::chrono::milliseconds(10);

RyLogParams record()
{
    return RyLogParams().add("MOD", "beautyManager");
}
} // namespace

RyBeautyManager::RyBeautyManager()
    : RyBeautyManager(RyBeautySettings::fromConfig())
{
}

RyBeautyManager::RyBeautyManager(RyBeautySettings settings)
    : m_settings(std::move(settings))
{
}

RyBeautyManager::~RyBeautyManager()
{
    // Set before the restart mutex is taken, so onSilent() starts no further thread once this one
    // is moved out. It also ends the connection attempts of a restart under way.
    m_closing = true;
    std::thread restarting;
    {
        std::lock_guard<std::mutex> lock(m_restartMutex);
        restarting = std::move(m_restartThread);
    }
    // Joined without m_restartMutex, because restart() takes that mutex as its last step and the
    // join would otherwise never return.
    if (restarting.joinable())
        restarting.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    destroyClient();
}

void RyBeautyManager::setBeautyEffectOptions(RyBeautyEffectOptions options)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Options are sent but not kept: with beauty off they are dropped, and a restart does not send
    // them again, unlike the green-screen flag.
    if (m_enabled && m_client)
        sendCommand("setBeautyEffectOptions", RyBeautyCommand::options(options));
}

void RyBeautyManager::setStickersEffect(int sticker)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_enabled && m_client)
        sendCommand("setStickersEffect", RyBeautyCommand::sticker(sticker));
}

bool RyBeautyManager::enableBeautyEffect(bool enabled)
{
    W(record().add("EV", "enableBeautyEffect").add("enabled", enabled));
    if (enabled) {
        bool connected = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            connected = switchOn();
        }
        // The pause comes after the lock is released, so other callers and the restart thread are
        // not held up by it.
        std::this_thread::sleep_for(kSettlePause);
        return connected;
    }
    bool hadClient = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Read before switchOff(), which sets the pointer to null.
        hadClient = m_client != nullptr;
        switchOff();
    }
    if (hadClient)
        std::this_thread::sleep_for(kSettlePause);
    return true;
}

bool RyBeautyManager::checkVirtualCamera()
{
    // Needs no lock, since the settings are const after construction.
    return RyVideoDeviceNames::contains(m_settings.videoDeviceRoot, m_settings.cameraName);
}

void RyBeautyManager::setAutoRestart(bool autoRestart)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Read only in restart(), so switching it off also stops a restart that is still waiting for
    // m_mutex.
    m_autoRestart = autoRestart;
}

bool RyBeautyManager::enableScreenGreenEffect(bool enabled)
{
    bool wasOff = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_screenGreen = enabled;
        // With beauty off, enabling the green screen starts the companion itself, and a successful
        // launch sets m_enabled. Disabling it then only stores the flag.
        wasOff = !m_enabled;
        if (wasOff) {
            W(record().add("EV", "enableScreenGreenEffect").add("enabled", enabled));
            if (enabled)
                startCompanion();
        }
    }
    if (wasOff)
        std::this_thread::sleep_for(kSettlePause);
    // Locked afresh after the pause, during which another thread may have replaced or destroyed
    // the client, so m_client is tested again.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_client)
        sendCommand("enableScreenGreenEffect", RyBeautyCommand::screenGreen(enabled));
    return true;
}

void RyBeautyManager::sendScreenGreenCommand()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_enabled)
        return;
    const std::string text = RyBeautyCommand::screenGreenCommand();
    if (m_client)
        m_client->sendMessage(text.data(), static_cast<int>(text.size()));
    W(record().add("EV", "enableScreenGreenEffect").add("json", text));
}

bool RyBeautyManager::startCompanion()
{
    // A connection left from an earlier start is ended before a new one.
    destroyClient();
    // Started by the very path that was checked, never looked up again.
    const std::string path = RyPackageFile::trustedPath(m_settings.packageFile(m_settings.program));
    // Holds an errno value for the log: ENOENT when no path was accepted, EAGAIN when the file is
    // executable but did not start, otherwise the reason access() gives.
    int error = 0;
    if (path.empty())
        error = ENOENT;
    else if (!UtilProgress::openProgress(path))
        error = ::access(path.c_str(), X_OK) == 0 ? EAGAIN : errno;
    if (error != 0) {
        W(record().add("openProgress", "failed").add("GetLastError", error));
        return false;
    }
    W(record().add("openProgress", "success"));
    m_enabled = true;
    m_client = SocketClient::create();
    // The callback captures this number by value. If client 1 reports a time-out after client 2
    // was made, 1 no longer equals m_generation and restart() ignores it.
    const unsigned generation = ++m_generation;
    m_client->setKeepAliveInterval(m_keepAliveMs);
    // Bound before the client's threads start. The companion's keep-alive
    // answers are only counted while a message callback is bound.
    m_client->messageCallback = [](const char *, int) {};
    m_client->timeoutCallback = [this, generation] { onSilent(generation); };
    // With the default pause, six failed attempts sleep 6 x 50 = 300 ms in all, on top of the time
    // spent connecting. m_mutex is held throughout, so other callers wait.
    for (int attempt = 0; attempt < kConnectTries && !m_closing; ++attempt) {
        if (m_client->connectServer("127.0.0.1", m_settings.port, true)) {
            W(record().add("connectServer", "success"));
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(m_connectPauseMs.load()));
    }
    // The client stays until beauty is switched off; commands sent into it
    // go nowhere and it never reports a time-out.
    kill(m_settings.program);
    W(record().add("connectServer", "failed"));
    return false;
}

bool RyBeautyManager::switchOn()
{
    const bool connected = startCompanion();
    // m_screenGreen outlives the companion, so a newly started one is told of it here.
    if (m_screenGreen && m_client)
        sendCommand("enableScreenGreenEffect", RyBeautyCommand::screenGreen(true));
    return connected;
}

void RyBeautyManager::switchOff()
{
    // The setter can be null, in which case the reset is skipped; otherwise the values 0 to 4 are
    // set to 0.
    if (const RyVerdilLibrary::SetGreenValue setGreenValue = RyVerdilLibrary::setGreenValue()) {
        for (int index = 0; index < kGreenValues; ++index)
            setGreenValue(index, 0);
    }
    // The flag is tested but not cleared, so the next switchOn() sends the green-screen command
    // again.
    if (m_screenGreen)
        kill(m_settings.lustra);
    kill(m_settings.program);
    destroyClient();
    // Off even when an earlier start failed and left no client, so that a
    // later green-screen switch starts the companion again.
    m_enabled = false;
    W(record().add("killProgress", "success"));
}

void RyBeautyManager::sendCommand(const char *event, const std::string &text)
{
    if (!m_client)
        return;
    m_client->sendMessage(text.data(), static_cast<int>(text.size()));
    W(record().add("EV", event).add("json", text));
}

void RyBeautyManager::destroyClient()
{
    if (m_client) {
        m_client->destroy();
        m_client = nullptr;
    }
}

void RyBeautyManager::kill(const std::string &program)
{
    // A non-zero result skips the wait below.
    if (UtilProgress::killProgress(program) != 0)
        return;
    // The ended instance may still hold the port that a new one needs.
    const auto end = std::chrono::steady_clock::now() + kEndWait;
    // Polls every 10 ms for at most about a second, so a program that does not end cannot block
    // the caller, who holds m_mutex, for good.
    while (UtilProgress::judgeProgressExist(program) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(kEndPoll);
}

void RyBeautyManager::onSilent(unsigned generation)
{
    // Takes only m_restartMutex: the holder of m_mutex may be destroying the very client whose
    // thread runs this. Further reports are dropped while a restart is under way.
    std::lock_guard<std::mutex> lock(m_restartMutex);
    if (m_closing || m_restarting)
        return;
    // A finished restart thread only has to be collected.
    if (m_restartThread.joinable())
        m_restartThread.join();
    m_restarting = true;
    m_restartThread = std::thread([this, generation] { restart(generation); });
}

void RyBeautyManager::restart(unsigned generation)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A time-out of a client that was replaced meanwhile is stale.
        if (!m_closing && m_enabled && m_autoRestart && m_client && generation == m_generation) {
            kill(m_settings.program);
            destroyClient();
            W(record().add("EV", "enableBeautyEffect").add("enabled", true));
            switchOn();
            W(record().add("EV", "connectionTimeout").add("LOG_EVENT", m_settings.program));
        }
    }
    // Reached for stale time-outs too, so a skipped restart does not block later ones. As this is
    // the thread's last step, the join in onSilent() is short.
    std::lock_guard<std::mutex> lock(m_restartMutex);
    m_restarting = false;
}

} // namespace RYL
