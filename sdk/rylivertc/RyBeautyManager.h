#pragma once

#include "rylivertc/RyBeautySettings.h"

#include "rylivertc/IRyBeautyManager.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

class SocketClient;

namespace RYL {

// Drives the virtual camera's companion program: starts it, connects to it
// on the loopback port, sends one JSON command per setting, starts it again
// when the connection goes silent, and ends the package's programs when
// beauty is switched off.
//
// One mutex guards the client and the flags; callers and the restart
// thread take it alike. A silent connection is reported on the client's
// keep-alive thread, which only hands the restart to a thread owned by the
// manager, so that no client is ever destroyed from one of its own threads.
class RyBeautyManager : public IRyBeautyManager
{
public:
    RyBeautyManager();
    explicit RyBeautyManager(RyBeautySettings settings);
    // Waits for a restart under way and closes the connection; the
    // companion program itself keeps running.
    ~RyBeautyManager() override;
    RyBeautyManager(const RyBeautyManager &) = delete;
    RyBeautyManager &operator=(const RyBeautyManager &) = delete;

    void setBeautyEffectOptions(RyBeautyEffectOptions options) override;
    void setStickersEffect(int sticker) override;
    bool enableBeautyEffect(bool enabled) override;
    bool checkVirtualCamera() override;
    void setAutoRestart(bool autoRestart) override;
    bool enableScreenGreenEffect(bool enabled) override;
    void sendScreenGreenCommand() override;

    // Keep-alive period of the connections made from now on (3000 ms); a
    // connection counts as silent after more than 10 unanswered ones.
    void setKeepAliveInterval(int milliseconds) { m_keepAliveMs = milliseconds; }
    // Pause after each of the six failed connection attempts (50 ms).
    void setConnectPause(int milliseconds) { m_connectPauseMs = milliseconds; }

private:
    // The steps below run with m_mutex held.
    bool startCompanion();
    bool switchOn();
    void switchOff();
    void sendCommand(const char *event, const std::string &text);
    void destroyClient();
    void kill(const std::string &program);

    // Called on the keep-alive thread of the client of that generation.
    void onSilent(unsigned generation);
    void restart(unsigned generation);

    const RyBeautySettings m_settings;
    std::atomic<int> m_keepAliveMs{3000};
    std::atomic<int> m_connectPauseMs{50};

    std::mutex m_mutex;
    bool m_enabled = false;
    bool m_screenGreen = false;
    bool m_autoRestart = true;
    SocketClient *m_client = nullptr;
    unsigned m_generation = 0; // of m_client; counts every client made

    // The restart thread: started and joined under m_restartMutex, which is
    // never held while a client is destroyed.
    std::mutex m_restartMutex;
    std::thread m_restartThread;
    bool m_restarting = false;
    std::atomic<bool> m_closing{false};
};

} // namespace RYL
