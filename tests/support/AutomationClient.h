#pragma once

#include <QImage>
#include <QJsonObject>
#include <QString>
#include <string>

namespace testsupport {

// The test side of the client's automation socket (the program opens it when
// KWO_AUTOMATION names a socket path): one JSON request per line, one JSON
// reply per line, in order. Every call waits a bounded time for its reply;
// a reply that does not come closes the connection.
class AutomationClient
{
public:
    AutomationClient() = default;
    ~AutomationClient();
    AutomationClient(const AutomationClient &) = delete;
    AutomationClient &operator=(const AutomationClient &) = delete;

    // Connects to the socket, trying again until it answers "ping" or
    // timeoutMs has passed (the program may still be starting).
    bool connectTo(const std::string &socketPath, int timeoutMs);
    bool connected() const { return m_fd >= 0; }
    void close();

    // How long a request waits for its reply by default. A click may run a
    // long handler (opening the classroom builds its whole window and starts
    // the browser engine: 15 s seen on a busy machine); under the
    // sanitizers' checking builds the program runs several times slower.
#if defined(KWO_SANITIZE_thread)
    static constexpr int kDefaultReplyMs = 180000;
#elif defined(KWO_SANITIZE_address)
    static constexpr int kDefaultReplyMs = 90000;
#else
    static constexpr int kDefaultReplyMs = 60000;
#endif

    // Sends one request and returns its reply; {"ok": false, "error": ...}
    // when the socket failed or no reply came within timeoutMs.
    QJsonObject request(const QJsonObject &request, int timeoutMs = kDefaultReplyMs);

    // The widget's state ("found", "visible", "enabled", "text", geometry).
    QJsonObject find(const QString &name, int index = -1);
    // True when a visible widget of that name exists.
    bool visible(const QString &name);
    QJsonObject click(const QString &name, int index = -1);
    // A click at a point in the widget's own coordinates.
    QJsonObject clickAt(const QString &name, int x, int y);
    // The widget under a point of the screen ("name", "path" of its named
    // ancestors, "class"): what a pointer's click there would reach.
    QJsonObject widgetAt(int x, int y);
    QJsonObject type(const QString &name, const QString &text, bool enter = false);
    QJsonObject key(const QString &name, const QString &key);
    QJsonObject property(const QString &name, const QString &property);
    // Resizes a shown top-level window (within its own minimum and maximum);
    // the reply holds the size it took.
    QJsonObject resize(const QString &name, int width, int height);
    QJsonObject windows();
    // The widget's picture (or the active window's when name is empty); a
    // null image when it could not be had.
    QImage grab(const QString &name);

    // The last reply's error text, for failure messages.
    const QString &lastError() const
    {
        return m_lastError;
    }

private:
    bool sendLine(const QByteArray &line);
    bool readLine(QByteArray *line, int timeoutMs);

    int m_fd = -1;
    QByteArray m_buffer;
    QString m_lastError;
};

} // namespace testsupport
