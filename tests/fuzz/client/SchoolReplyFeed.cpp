#include "SchoolReplyFeed.h"

#include "BufferReply.h"
#include "FuzzApp.h"

#include <kwonetwork/KWONetworkCenter.h>

#include <QMetaObject>
#include <QPointer>
#include <QUrl>

#include <cstdlib>

SchoolReplyFeed::SchoolReplyFeed()
    : m_operator(KWONetworkCenter::getInstance()->getIKWOHttpOperator()->getObject())
    , m_requests(m_operator)
{
}

void SchoolReplyFeed::feed(const QString &path, const QByteArray &body)
{
    const QUrl url(QStringLiteral("http://127.0.0.1:9/") + path);
    QPointer<BufferReply> reply = new BufferReply(url, body);
    // The answer of the request the client sent last on that path, as the
    // operator marks its own replies.
    reply->setProperty("replayId", m_requests.lastId(path));
    // The operator's own handler of a finished reply, as its network
    // manager calls it.
    if (!QMetaObject::invokeMethod(m_operator, "slotFinished", Qt::DirectConnection,
                                   Q_ARG(QNetworkReply *, reply.data())))
        std::abort(); // the operator changed: this target no longer fits it
    FuzzApp::drain();
    delete reply.data(); // still there when the operator did not take it
}
