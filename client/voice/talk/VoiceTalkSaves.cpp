/*
 * Sends the saves of a talk and sees each through to an answer or to its loss. send() posts a line
 * at once and counts it in m_linesOf; a settlement is held until that count is back at zero.
 * Answers and failures find their save by request id in m_onTheWay, and refuse() decides between
 * another send after a delay and giving up. Each counted line must reach lineDone() exactly once,
 * or the settlement would leave too early or never.
 */
#include "voice/talk/VoiceTalkSaves.h"

#include "voice/talk/VoiceTalkRequests.h"

#include <QDebug>
#include <QTimer>
#include <QVariant>

namespace {
// The first HTTP status of a server error: the school took the request and
// could not do it, so the same request may succeed later.
constexpr int kFirstServerError = 500;

} // namespace

VoiceTalkSaves::VoiceTalkSaves(QObject *parent)
    : QObject(parent)
{
    connect(&m_link, &KWORequestsUnderWay::answered, this, &VoiceTalkSaves::slotAnswered);
    connect(&m_link, &KWORequestsUnderWay::failed, this, &VoiceTalkSaves::slotFailed);
}

VoiceTalkSaves::~VoiceTalkSaves()
{
    if (pending() > 0)
        qWarning() << "VoiceTalkSaves:" << pending() << "saves unfinished at the end";
}

void VoiceTalkSaves::setOperator(IKWOHttpOperator *httpOperator)
{
    m_link.setOperator(httpOperator);
}

// True means the save was taken, not that it has gone out: a held settlement returns true as well.
// A line is counted after its post succeeded, so one that never left holds nothing up.
bool VoiceTalkSaves::send(const QJsonObject &body, quint64 talk)
{
    const Save save{body, talk, 0};
    if (!isSettlement(body)) {
        if (!post(save))
            return false;
        ++m_linesOf[talk];
        return true;
    }
    if (m_linesOf.value(talk) > 0) {
        qInfo() << "VoiceTalkSaves: the settlement of talk" << talk << "waits for the answer of its last line";
        m_held.append(save);
        return true;
    }
    return post(save);
}

// Matches the JSON boolean true alone; a missing key, the number 1 or the text "true" makes the
// save an ordinary line.
bool VoiceTalkSaves::isSettlement(const QJsonObject &body)
{
    return body.value(QStringLiteral("talkSettlement")) == QJsonValue(true);
}

void VoiceTalkSaves::lineDone(quint64 talk)
{
    // With three lines out the count goes 3, 2, 1, and the settlement is released by the last
    // answer, in whatever order the answers come.
    if (--m_linesOf[talk] > 0)
        return;
    m_linesOf.remove(talk);
    // The index stays put after takeAt(), because the next entry moves into the freed place.
    // Settlements of other talks keep waiting.
    for (int i = 0; i < m_held.size();) {
        if (m_held.at(i).talk != talk) {
            ++i;
            continue;
        }
        post(m_held.takeAt(i));
    }
}

bool VoiceTalkSaves::post(Save save)
{
    const int requestId = m_link.post(save.body, QString::fromLatin1(VoiceTalkRequests::kAnswerSavePath));
    if (requestId < 0) {
        qWarning() << "VoiceTalkSaves: no road to the school; the save of line"
                   << save.body.value(QStringLiteral("sentenceId")).toString() << "is dropped";
        return false;
    }
    // Counted once the request is accepted, and before the copy is stored, so the stored save
    // knows how often it was sent.
    ++save.sends;
    m_onTheWay.insert(requestId, save);
    return true;
}

void VoiceTalkSaves::slotAnswered(int requestId, const QString &api, const QJsonObject &jsonObj)
{
    Q_UNUSED(api)
    if (!m_onTheWay.contains(requestId))
        return;
    if (jsonObj.value(QStringLiteral("success")) == QJsonValue(true)) {
        // The line is settled before saved() goes out, so a waiting settlement is posted before
        // any receiver reacts.
        const Save done = m_onTheWay.take(requestId);
        if (!isSettlement(done.body))
            lineDone(done.talk);
        emit saved(done.talk, jsonObj);
        return;
    }
    // A session ended elsewhere is not cured by sending again.
    const QString errorCode = jsonObj.value(QStringLiteral("errorCode")).toVariant().toString();
    // The code is read through a variant, so a number and a text compare alike.
    refuse(requestId, !KWORequestsUnderWay::isKickOffCode(errorCode),
           QStringLiteral("answer without success, error code %1").arg(errorCode));
}

// A refusal with status 503 may go again; one with 404 may not.
void VoiceTalkSaves::slotFailed(int requestId, const QString &api, KWORequestsUnderWay::Failure why, int status)
{
    Q_UNUSED(api)
    if (!m_onTheWay.contains(requestId))
        return;
    // Only a server error goes again: without an answer (status 0, a
    // time-out) the request may have reached the school all the same, and
    // another client error, an empty answer or one of the wrong shape would
    // only come back.
    refuse(requestId, why == KWORequestsUnderWay::Failure::Refused && status >= kFirstServerError,
           QStringLiteral("%1, HTTP status %2").arg(QVariant::fromValue(why).toString()).arg(status));
}

void VoiceTalkSaves::refuse(int requestId, bool mayGoAgain, const QString &why)
{
    const Save save = m_onTheWay.take(requestId);
    // The limit covers all sends, the first included: if it were 3, a save refused on its first or
    // second send would go again and one refused on its third would be lost.
    const bool again = mayGoAgain && save.sends < kMaxSends;
    const QString line = save.body.value(QStringLiteral("sentenceId")).toString();
    qWarning().noquote() << "VoiceTalkSaves: the school refused the save of line" << line << "(send" << save.sends
                         << "of talk" << save.talk << "):" << why << (again ? "- sent again" : "- the save is lost");
    // Told at the first refusal alone, even if another send follows, so one save never reports
    // twice.
    if (save.sends == 1)
        emit refused(save.talk);
    // A lost line counts as done too; otherwise its settlement would wait forever.
    if (!again) {
        if (!isSettlement(save.body))
            lineDone(save.talk);
        return;
    }
    // Between two sends the save is in neither list, so it is counted here. Its line stays in
    // m_linesOf meanwhile and still holds the settlement back. The timer is bound to this object
    // and does not fire after its destruction.
    ++m_waiting;
    QTimer::singleShot(m_resendDelayMs, this, [this, save] {
        --m_waiting;
        if (!post(save) && !isSettlement(save.body))
            lineDone(save.talk);
    });
}
