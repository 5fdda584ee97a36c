/*
 * Matches the shared operator's signals to the requests sent through this object. post and get
 * record the returned id in m_underWay; a finish or failure takes the entry out and is passed on,
 * while an id not found there is ignored. A time-out only marks its entry, so that a late answer
 * can still be matched.
 */
#include "services/KWORequestsUnderWay.h"

#include "services/KWOSchoolApiHeader.h"

#include <kwonetwork/IKWOHttpOperator.h>
#include <kwonetwork/KWONetworkCenter.h>

#include <QDebug>

namespace {

const QLatin1String kReplayId("replayId");

// The operator's stand-in for an answer that was no JSON at all.
bool isUnparsedText(const QJsonObject &answer)
{
    return answer.value(QLatin1String("message")).toString() == QLatin1String("no json format")
           && answer.value(QLatin1String("success")).isString();
}

bool hasShape(const QJsonObject &answer, KWORequestsUnderWay::Shape shape)
{
    // An answer holding only "replayId" has size 1 and is refused here.
    if (answer.size() <= 1 || isUnparsedText(answer)) // nothing but the id: an answer that was no object
        return false;
    // A refusal passes before "data" is looked at. The comparison is with the JSON value false, so
    // the text "false" does not count as one.
    if (shape == KWORequestsUnderWay::Shape::Object || answer.value(QLatin1String("success")) == QJsonValue(false))
        return true;
    return answer.value(QLatin1String("data")).isObject();
}

} // namespace

KWORequestsUnderWay::KWORequestsUnderWay(QObject *parent)
    : KWORequestsUnderWay(KWONetworkCenter::getInstance()->getIKWOHttpOperator(), parent)
{
}

KWORequestsUnderWay::KWORequestsUnderWay(IKWOHttpOperator *httpOperator, QObject *parent)
    : QObject(parent)
{
    setOperator(httpOperator);
}

void KWORequestsUnderWay::setOperator(IKWOHttpOperator *httpOperator)
{
    // The old connections go first; otherwise setting the same operator again would deliver each
    // signal twice.
    if (m_object)
        disconnect(m_object, nullptr, this, nullptr);
    m_underWay.clear();
    m_operator = httpOperator;
    m_object = httpOperator ? httpOperator->getObject() : nullptr;
    if (!m_object)
        return;
    connect(m_object, SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)), this,
            SLOT(onFinished(QString, QJsonObject, QString)));
    connect(m_object, SIGNAL(sglHttpRequestFailed(int, QString, int, QString)), this,
            SLOT(onFailed(int, QString, int, QString)));
    connect(m_object, SIGNAL(sglHttpRequestTimedOut(int, QString)), this, SLOT(onTimedOut(int, QString)));
}

IKWOHttpOperator *KWORequestsUnderWay::httpOperator() const
{
    // m_object becomes null by itself when the operator's object is destroyed, whereas m_operator
    // would dangle, so it is handed out only while the object lives.
    return m_object ? m_operator : nullptr;
}

int KWORequestsUnderWay::post(const QJsonObject &body, const QString &path, Shape shape)
{
    return post(KWOSchoolApiHeader::make(), body, path, QString(), shape);
}

int KWORequestsUnderWay::post(const QJsonObject &header, const QJsonObject &body, const QString &path,
                              const QString &host, Shape shape)
{
    IKWOHttpOperator *current = httpOperator();
    return keep(current ? current->post(header, body, path, host) : -1, shape);
}

int KWORequestsUnderWay::get(const QJsonObject &header, const QJsonObject &params, const QString &path,
                             const QString &host, Shape shape)
{
    IKWOHttpOperator *current = httpOperator();
    return keep(current ? current->get(header, params, path, host) : -1, shape);
}

bool KWORequestsUnderWay::isKickOffCode(const QString &errorCode)
{
    return errorCode == QLatin1String("1003") || errorCode == QLatin1String("1006");
}

bool KWORequestsUnderWay::isSuccess(const QJsonObject &answer)
{
    // "success" decides alone when present: {"success": "true", "code": "SUCCESS"} is no success,
    // because the text is not the JSON value true.
    const QJsonValue success = answer.value(QLatin1String("success"));
    if (!success.isUndefined())
        return success == QJsonValue(true);
    return answer.value(QLatin1String("code")).toString() == QLatin1String("SUCCESS");
}

int KWORequestsUnderWay::keep(int requestId, Shape shape)
{
    // Zero is a valid id; negative ones mean nothing was sent and are not recorded.
    if (requestId >= 0)
        m_underWay.insert(requestId, UnderWay{shape, false});
    return requestId;
}

bool KWORequestsUnderWay::take(int requestId, UnderWay *request)
{
    const auto found = m_underWay.constFind(requestId);
    if (found == m_underWay.constEnd())
        return false;
    *request = found.value();
    // The entry is copied out and erased before any signal goes out, so a receiver may clear the
    // requests or change the operator from its slot.
    m_underWay.erase(found);
    return true;
}

void KWORequestsUnderWay::onFinished(const QString &path, const QJsonObject &answer, const QString &requestUrl)
{
    Q_UNUSED(requestUrl)
    const QJsonValue id = answer.value(kReplayId);
    UnderWay request;
    // The type test is needed because a missing id would convert to 0, which can be the id of a
    // real request.
    if (!id.isDouble() || !take(id.toInt(), &request))
        return;
    if (hasShape(answer, request.shape)) {
        emit answered(id.toInt(), path, answer);
        return;
    }
    qWarning().noquote() << "KWORequestsUnderWay: answer of the wrong shape from" << path;
    // After a time-out the failure was already told, so only a readable late answer is still
    // passed on.
    if (!request.timedOut)
        emit failed(id.toInt(), path, Failure::WrongShape, 200);
}

void KWORequestsUnderWay::onFailed(int requestId, const QString &path, int status, const QString &requestUrl)
{
    UnderWay request;
    // take runs first, so a timed-out request is forgotten even though its failure is not told
    // again.
    if (!take(requestId, &request) || request.timedOut)
        return;
    // Status 204 gives Empty; 404, or 0 without any status, gives Refused.
    const Failure why = status >= 200 && status < 300 ? Failure::Empty : Failure::Refused;
    emit failed(requestId, requestUrl.isEmpty() ? path : requestUrl, why, status);
}

void KWORequestsUnderWay::onTimedOut(int requestId, const QString &path)
{
    const auto found = m_underWay.find(requestId);
    if (found == m_underWay.end() || found->timedOut)
        return;
    // Marked before the signal, since a receiver may clear the hash and make the iterator invalid.
    // The mark also silences a second time-out.
    found->timedOut = true;
    emit failed(requestId, path, Failure::TimedOut, 0);
}
