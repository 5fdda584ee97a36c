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
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace RYL {
namespace ryc {
struct SocketMessage;
}
} // namespace RYL

// The process-wide raw TCP server with the text keep-alive: it answers every
// "heartbeat" from a client with the same text and calls timeoutCallback
// after more than 10 keep-alive periods without one. It listens on the
// [Socket] ServerBindAddress of "RyCommon.ini" (127.0.0.1 by default).
class RYCOMMON_API SocketServer : public WinsockUser
{
public:
    static SocketServer *getInstance();
    // Ends every thread, closes the listening and client sockets and frees
    // the instance; the next getInstance creates a new one. May be called
    // from the server's own callbacks.
    void destroyInstance();

    // Listens on the port (0 picks a free one, see listeningPort) and starts
    // the accept and work threads. With ownWorkThread false the work loop
    // runs on the calling thread until the instance is destroyed.
    bool startServer(unsigned short port, bool ownWorkThread);
    // Sends to that client when it is connected to this server.
    void sendMessage(SOCKET client, const char *data, int length);
    // Sends to every connected client.
    void sendMessage(const char *data, int length);

    unsigned short listeningPort() const { return m_port; }
    // Period of the keep-alive count (3000 ms unless changed).
    void setKeepAliveInterval(int milliseconds) { m_keepAliveMs = milliseconds; }

    std::function<void(const char *ip)> startCallback;
    std::function<void(SOCKET)> connectCallback;
    std::function<void(SOCKET, const char *data, int length)> messageCallback;
    std::function<void(SOCKET)> disconnectCallback;
    std::function<void()> timeoutCallback;

protected:
    SocketServer();
    ~SocketServer() override;

private:
    struct LoopState;

    void shutDown();
    void acceptLoop();
    void receiveLoop(SOCKET client, std::shared_ptr<std::atomic<bool>> done);
    // Starts the keep-alive count unless it runs; needs m_threadsMutex.
    void startKeepAlive();
    // Joins the receive threads that have ended; needs m_threadsMutex.
    void reapReceivers();
    // Waits while the work loop is far behind (the receive queue full).
    void waitForQueueRoom();
    // Sends all of data at once or ends that client; needs m_clientsMutex.
    static void sendOrDrop(SOCKET client, const char *data, int length);
    void workLoop(std::shared_ptr<LoopState> inlineState);
    void keepAliveLoop(std::shared_ptr<std::atomic<bool>> done);
    bool takeEvent(RYL::ryc::SocketMessage &event);
    void queueEvent(RYL::ryc::SocketMessage &&event);
    static std::string startAddress(const std::string &bound);

    std::atomic<SOCKET> m_socket{kInvalidSocket};
    std::atomic<unsigned short> m_port{0};
    std::atomic<int> m_missed{0};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_keepAliveMs{3000};
    std::mutex m_clientsMutex;
    std::list<SOCKET> m_clients;
    std::list<RYL::ryc::SocketMessage> m_queue;
    std::mutex m_queueMutex;
    std::condition_variable m_queueWake;
    std::mutex m_sleepMutex;
    std::condition_variable m_sleepWake;
    // Thread objects are only touched under m_threadsMutex.
    std::mutex m_threadsMutex;
    std::thread m_acceptThread;
    std::thread m_workThread;
    // One receive thread per connection; a finished one is joined at the
    // next accept (or when the server ends).
    struct Receiver
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<Receiver> m_receivers;
    // One keep-alive count for the server, started with the first connection.
    std::thread m_keepAliveThread;
    std::shared_ptr<std::atomic<bool>> m_keepAliveDone;
    std::shared_ptr<LoopState> m_inlineState;
    std::atomic<bool> m_workRunning{false};
    std::atomic<std::thread::id> m_workId{};
    std::atomic<bool> m_destroyRequested{false};
};
