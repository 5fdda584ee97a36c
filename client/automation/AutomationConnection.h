#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>

class QLocalSocket;

// One client of the automation hook: reads its request lines (at most
// kMaxLineBytes each; a longer line gets an error and the connection is
// closed), runs them one after the other and writes one reply line per
// request, in order. An input action whose handler opens a modal loop is
// answered as soon as that loop runs ("modal": true), and the requests that
// follow are served inside it. Owns its socket; ends itself when the client
// goes away.
class AutomationConnection : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxLineBytes = 64 * 1024;
    // Replies the client has not read yet; no further request is run above it.
    static constexpr qint64 kMaxUnreadReplyBytes = 64 * 1024 * 1024;

    AutomationConnection(QLocalSocket *socket, QObject *parent);
    ~AutomationConnection() override;

    // Answers with an error and closes (used when the hook is full).
    void refuse(const QString &message);

signals:
    void finished();

private:
    void schedulePump();
    void pump();
    // Runs one request line; false when this connection was deleted meanwhile.
    bool handle(const QByteArray &line);
    void writeReply(const QJsonObject &reply);
    void onDisconnected();

    QLocalSocket *m_socket;
    QByteArray m_buffer;
    bool m_busy = false;
    bool m_closing = false;
    bool m_finished = false;
    bool m_pumpScheduled = false;
};
