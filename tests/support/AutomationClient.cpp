/*
 * Drives another process by sending JSON commands over a Unix domain stream socket, one compact
 * object per line, and reading one line back for each. The command methods only build an object
 * with an "op" and hand it to request(), which sends it, waits for the reply and records the error
 * text. connectTo() has to succeed first; after a failed send or a missing reply the socket is
 * closed, and further requests fail until connectTo() is called again. The descriptor and the
 * receive buffer are shared by these methods without a lock, so calls must come one at a time.
 */
#include "AutomationClient.h"

#include <QByteArray>
#include <QJsonDocument>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

namespace {
// A reply larger than this (a grab of a full-HD window is some MiB of
// base64) is taken as broken.
constexpr int kMaxReplyBytes = 64 * 1024 * 1024;

// Has the "ok" and "error" fields that request() reads from a real reply, so callers check local
// and remote failures the same way.
QJsonObject failure(const QString &text)
{
    return QJsonObject{{"ok", false}, {"error", text}};
}
} // namespace

AutomationClient::~AutomationClient()
{
    close();
}

bool AutomationClient::connectTo(const std::string &socketPath, int timeoutMs)
{
    close();
    sockaddr_un address{};
    // The terminating zero must fit too: with a 108-byte sun_path, 107 characters pass and 108 are
    // refused.
    if (socketPath.size() >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd < 0)
            return false;
        // An accepted connection is not enough: the peer must also answer a ping. That wait has
        // its own 5000 ms limit, so the last attempt can run past the deadline.
        if (::connect(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0
            && request(QJsonObject{{"op", "ping"}}, 5000).value("ok").toBool())
            return true;
        close();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

void AutomationClient::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    // Leftover bytes belong to the old connection and would be read as the start of a reply on the
    // next one.
    m_buffer.clear();
}

bool AutomationClient::sendLine(const QByteArray &line)
{
    const QByteArray data = line + '\n';
    qsizetype sent = 0;
    while (sent < data.size()) {
        // send() may take only part of the data, so the loop goes on from the offset. MSG_NOSIGNAL
        // turns a closed peer into an error return instead of a SIGPIPE that would end the
        // process.
        const ssize_t n = ::send(m_fd, data.constData() + sent, size_t(data.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

bool AutomationClient::readLine(QByteArray *line, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const int end = m_buffer.indexOf('\n');
        if (end >= 0) {
            *line = m_buffer.left(end);
            // Bytes after the newline stay buffered for the next call.
            m_buffer.remove(0, end + 1);
            return true;
        }
        if (m_buffer.size() > kMaxReplyBytes)
            return false;
        // Computed anew on each pass, so a reply that trickles in cannot stretch the total wait.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return false;
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, int(left)) <= 0)
            continue;
        char chunk[65536];
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
        // Zero means the peer closed the connection; an unfinished line is then given up.
        if (n <= 0)
            return false;
        m_buffer.append(chunk, int(n));
    }
}

QJsonObject AutomationClient::request(const QJsonObject &request, int timeoutMs)
{
    QJsonObject reply;
    if (m_fd < 0) {
        reply = failure("not connected");
    } else if (!sendLine(QJsonDocument(request).toJson(QJsonDocument::Compact))) {
        close();
        reply = failure("the request could not be sent");
    } else {
        QByteArray line;
        if (!readLine(&line, timeoutMs)) {
            // A late reply would answer the next request: start afresh.
            close();
            reply = failure("no reply");
        } else {
            const QJsonDocument document = QJsonDocument::fromJson(line);
            reply = document.isObject() ? document.object() : failure("a reply that is not a JSON object");
        }
    }
    // Cleared by a successful request, so it describes the latest one only.
    m_lastError = reply.value("ok").toBool() ? QString() : reply.value("error").toString();
    return reply;
}

QJsonObject AutomationClient::find(const QString &name, int index)
{
    QJsonObject r{{"op", "find"}, {"name", name}};
    if (index >= 0)
        r.insert("index", index);
    return request(r);
}

bool AutomationClient::visible(const QString &name)
{
    const QJsonObject reply = find(name);
    // Absent fields read as false, so a failed request counts as not visible.
    return reply.value("found").toBool() && reply.value("visible").toBool();
}

QJsonObject AutomationClient::click(const QString &name, int index)
{
    QJsonObject r{{"op", "click"}, {"name", name}};
    if (index >= 0)
        r.insert("index", index);
    return request(r);
}

QJsonObject AutomationClient::clickAt(const QString &name, int x, int y)
{
    return request(QJsonObject{{"op", "click"}, {"name", name}, {"x", x}, {"y", y}});
}

QJsonObject AutomationClient::widgetAt(int x, int y)
{
    return request(QJsonObject{{"op", "widgetAt"}, {"x", x}, {"y", y}});
}

QJsonObject AutomationClient::resize(const QString &name, int width, int height)
{
    return request(QJsonObject{{"op", "resize"}, {"name", name}, {"width", width}, {"height", height}});
}

QJsonObject AutomationClient::type(const QString &name, const QString &text, bool enter)
{
    return request(QJsonObject{{"op", "type"}, {"name", name}, {"text", text}, {"enter", enter}});
}

QJsonObject AutomationClient::key(const QString &name, const QString &key)
{
    return request(QJsonObject{{"op", "key"}, {"name", name}, {"key", key}});
}

QJsonObject AutomationClient::property(const QString &name, const QString &property)
{
    return request(QJsonObject{{"op", "property"}, {"name", name}, {"property", property}});
}

QJsonObject AutomationClient::windows()
{
    return request(QJsonObject{{"op", "windows"}});
}

QImage AutomationClient::grab(const QString &name)
{
    // An empty name grabs the active window. The longer timeout leaves room for a large base64
    // image.
    const QJsonObject reply = request(name.isEmpty() ? QJsonObject{{"op", "grab"}, {"window", "active"}}
                                                     : QJsonObject{{"op", "grab"}, {"name", name}},
                                      30000);
    if (!reply.value("ok").toBool())
        return {};
    QImage image;
    // Data that does not decode as PNG leaves the image null, the same result as a failed request.
    image.loadFromData(QByteArray::fromBase64(reply.value("png").toString().toLatin1()), "PNG");
    return image;
}

} // namespace testsupport
