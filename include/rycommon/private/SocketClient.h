//
//  W A R N I N G
//  -------------
//
// This file is not part of the RyCommon API. It exists for the convenience of
// the SDK's own libraries (sdk/) and may change from version to version
// without notice, or even be removed.
//

#pragma once

#include "rycommon/RyCommonExport.h"
#include "rycommon/private/WinsockUser.h"

#include <atomic>
#include <condition_variable>
#include <list>
#include <memory>
#include <functional>
#include <mutex>
#include <thread>

namespace RYL {
namespace ryc {
struct SocketMessage;
}
} // namespace RYL

// A raw TCP client with a text keep-alive: it sends "heartbeat" every period
// (3 s) and calls timeoutCallback when more than 10 went unanswered.
// Received chunks (at most 1024 bytes each) reach messageCallback on the
// work loop; a chunk beginning with "heartbeat" is a keep-alive and only
// the bytes after it are delivered.
class RYCOMMON_API SocketClient : public WinsockUser
{
public:
    static SocketClient *create();

    // Connects and starts the receive, keep-alive and work threads. With
    // ownWorkThread false the work loop runs on the calling thread and the
    // call returns when the loop has ended.
    bool connectServer(const char *ip, unsigned short port, bool ownWorkThread);
    void sendMessage(const char *data, int length);
    // Ends the threads, closes the socket and frees the client; the pointer
    // is invalid afterwards. May be called from the client's own callbacks.
    void destroy();

    bool isConnected() const { return m_socket.load() != kInvalidSocket; }
    // Period of the keep-alive (3000 ms unless changed).
    void setKeepAliveInterval(int milliseconds) { m_keepAliveMs = milliseconds; }

    std::function<void(const char *data, int length)> messageCallback;
    std::function<void()> disconnectCallback;
    std::function<void()> timeoutCallback;

protected:
    SocketClient();
    ~SocketClient() override;

private:
    struct LoopState;

    void disconnect();
    void receiveLoop(SOCKET socket);
    // Returns true when the client was freed from inside the loop.
    bool workLoop(std::shared_ptr<LoopState> inlineState);
    void keepAliveLoop();
    bool takeEvent(RYL::ryc::SocketMessage &event);
    void queueEvent(RYL::ryc::SocketMessage &&event);
    bool currentThreadIsOurs() const;
    void closeSocket();

    std::atomic<int> m_missed{0};
    std::atomic<SOCKET> m_socket{kInvalidSocket};
    std::list<RYL::ryc::SocketMessage> m_queue;
    std::mutex m_queueMutex;
    std::condition_variable m_queueWake;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_workRunning{false};
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_destroyRequested{false};
    std::atomic<std::thread::id> m_destroyOwner{};
    std::atomic<int> m_keepAliveMs{3000};
    std::mutex m_sleepMutex;
    std::condition_variable m_sleepWake;
    // Thread objects are only touched under m_threadsMutex; each thread
    // records its own id for the "called from a callback" checks.
    std::mutex m_threadsMutex;
    std::thread m_receiveThread;
    std::thread m_workThread;
    std::thread m_keepAliveThread;
    std::atomic<std::thread::id> m_workId{};
    std::atomic<std::thread::id> m_keepAliveId{};
    std::shared_ptr<LoopState> m_inlineState;
};
