/*
 * Keeps one talk's lines, its pairing and a position that only moves forward until reset. setTopic
 * stores the lines and pair the players, both in m_topicData, where the presence of a key tells
 * whether that step was done. After that next (the student's own step) and moveTo (the server's
 * turn message) set the current item and index together and return the change for the popup. An
 * empty result of either means that the position stayed as it was.
 */
#include "voice/talk/VoiceTalkTurns.h"

#include "recording/ReadingParams.h"

#include <common/AppPropertyKeys.h>
#include <common/JsonText.h>
#include <common/WholeNumber.h>

#include <QCoreApplication>
#include <QDebug>
#include <QVariant>

#include <limits>

namespace {
// A role code or another small number of a reply or a message: 0 when it
// is no whole number within the int range.
int smallNumber(const QJsonValue &value)
{
    // The fallback 0 equals neither role 1 nor role 2, so a line without a usable role code
    // belongs to neither.
    return int(
        kwo::WholeNumber::of(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()).value_or(0));
}

int roleOf(const QJsonObject &object, const char *key)
{
    return smallNumber(object.value(QLatin1String(key)));
}

// A pairing names its players in arrays; one that does not is malformed.
bool isWellFormedPairing(const QJsonObject &data)
{
    for (const char *key : {"players", "opponentPlayers"}) {
        const QJsonValue value = data.value(QLatin1String(key));
        // A missing key passes, as a student alone may have no opponents; a key that is there with
        // another type, such as a string, is refused.
        if (!value.isUndefined() && !value.isArray())
            return false;
    }
    return true;
}
} // namespace

void VoiceTalkTurns::setTopic(const QJsonObject &data, bool localRecordMode)
{
    // The key is written even when the topic has no lines, so hasLines() tells that a topic was
    // set, not that there is a line to read.
    m_topicData.insert(QStringLiteral("topicList"), data.value(QStringLiteral("voiceTopicOptions")).toArray());
    if (localRecordMode) {
        m_single = true;
        const int role = roleOf(data, "roleCode");
        const QJsonObject me{{"playerAvatarUrl", qApp->property(kwo::appkey::StudentAvatar).toString()},
                             {"playerName", qApp->property(kwo::appkey::StudentShowName).toString()},
                             {"playerId", qApp->property(kwo::appkey::QvzStudentId).toString()},
                             {"playerRole", role}};
        // The replay writes its own pairing with the student as sole player. isPaired() is true
        // from here on, so a later pair() is refused.
        m_topicData.insert(QStringLiteral("playInfo"), QJsonObject{{"single", true}, {"players", QJsonArray{me}}});
        m_myRole = role;
    }
    m_coreType = ReadingParams::coreType(data.value(QStringLiteral("topicSubType")).toVariant());
}

bool VoiceTalkTurns::pair(const QJsonObject &data, const QString &studentId)
{
    // The talk is paired once: a pairing again (repeated, or malformed)
    // would set the talk up anew and move it on by a line.
    if (!isWellFormedPairing(data) || isPaired()) {
        qDebug() << "AVoiceTalkController::receiveSignalMsg"
                 << "pairing malformed or repeated: ignored";
        return false;
    }
    // The message is stored whole, because channelId() reads the "liveId" from it later.
    m_topicData.insert(QStringLiteral("playInfo"), data);
    m_single = data.value(QStringLiteral("single")).toVariant().toBool();
    m_opponentId.clear();
    const QJsonArray players = data.value(QStringLiteral("players")).toArray();
    const QJsonArray opponents = data.value(QStringLiteral("opponentPlayers")).toArray();
    if (m_single) {
        if (!players.isEmpty())
            m_myRole = roleOf(players.first().toObject(), "playerRole");
    } else if (!opponents.isEmpty()) {
        const QJsonObject p = opponents.first().toObject();
        const int role = roleOf(p, "playerRole");
        // The first "opponent" may be the student, depending on whose view the message is written
        // from. The role is then taken as it stands and the partner is the first of "players"; if
        // that is the student too, the partner's id stays empty.
        if (kwo::JsonText::of(p.value(QStringLiteral("playerId"))) == studentId) {
            m_myRole = role;
            if (!players.isEmpty()) {
                const QString q = kwo::JsonText::of(players.first().toObject().value(QStringLiteral("playerId")));
                if (q != studentId)
                    m_opponentId = q;
            }
        } else {
            m_opponentId = kwo::JsonText::of(p.value(QStringLiteral("playerId")));
            // The student gets the other role: a partner with role 1 makes it 2, a partner with
            // any other role makes it 1.
            m_myRole = role == 1 ? 2 : 1;
        }
    }
    return true;
}

bool VoiceTalkTurns::partnersLine() const
{
    // Before the first line the current item is empty and its role reads as 0, so a student with
    // role 1 or 2 gets true here.
    return roleOf(m_currentItem, "roleCode") != m_myRole;
}

std::optional<QVariantMap> VoiceTalkTurns::next()
{
    const QJsonArray list = lines();
    int i = m_currentIndex + 1;
    if (m_single) {
        // Alone, the partner's lines are skipped. With the roles 1, 2, 1, 2, own role 1 and
        // current index 0, the search starts at 1 and stops at 2; the next call runs to 4, the
        // end, and finds nothing.
        while (i < list.size() && roleOf(list.at(i).toObject(), "roleCode") != m_myRole)
            ++i;
    }
    if (i < 0 || i >= list.size()) {
        qDebug() << "AVoiceTalkController::updateTopicIndex"
                 << "no further sentence after" << m_currentIndex;
        return std::nullopt;
    }
    m_currentItem = list.at(i).toObject();
    m_currentIndex = i;
    const QString sentenceId = currentId();
    qDebug() << "AVoiceTalkController::updateTopicIndex" << i << sentenceId;
    return QVariantMap{{"sentenceId", sentenceId}, {"index", i}};
}

std::optional<QVariantMap> VoiceTalkTurns::moveTo(const QJsonObject &data)
{
    const QJsonArray list = lines();
    // "sort" counts the lines from 1.
    const std::optional<qint64> sort = kwo::WholeNumber::of(data.value(QStringLiteral("sort")), 1, list.size());
    if (!sort) {
        qDebug() << "AVoiceTalkController::receiveSignalMsg"
                 << "sort outside the lines: ignored";
        return std::nullopt;
    }
    const int index = int(*sort) - 1;
    // Turns only go forward, so a repeated or late message changes nothing: "sort" 3 is index 2,
    // and is dropped when the current index is 2 or more.
    if (m_currentIndex >= index)
        return std::nullopt;
    m_currentItem = list.at(index).toObject();
    m_currentIndex = index;
    QVariantMap change = data.toVariantMap();
    // The popup gets the fields of the message as well; "index" counts from 0 and replaces a field
    // of that name in the message.
    change.insert(QStringLiteral("index"), index);
    return change;
}

// Finds the sentence and the last line of each side in one pass. The side comes from the role of
// the sentence found, not from m_myRole. With the roles 1, 2, 1, 2 the last lines are 2 and 3, so
// the sentence at index 2 ends the talk and the one at 0 does not. An unknown id gives false.
bool VoiceTalkTurns::isLastOwnLine(const QString &sentenceId) const
{
    if (!m_single)
        return false;
    const QJsonArray list = lines();
    int found = -1;
    int role = 1;
    int lastRoleOne = -1;
    int lastOther = -1;
    for (int i = 0; i < list.size(); ++i) {
        const QJsonObject item = list.at(i).toObject();
        const int itemRole = roleOf(item, "roleCode");
        if (found < 0 && kwo::JsonText::of(item.value(QStringLiteral("id"))) == sentenceId) {
            found = i;
            role = itemRole;
        }
        if (itemRole == 1)
            lastRoleOne = i;
        else
            lastOther = i;
    }
    qDebug() << "AVoiceTalkController::checkTalkEnd" << sentenceId << found << lastRoleOne << lastOther;
    return found >= 0 && found == (role == 1 ? lastRoleOne : lastOther);
}

// Assigning a fresh object brings each member back to its default in the header, so a member added
// later is reset too.
void VoiceTalkTurns::reset()
{
    *this = VoiceTalkTurns();
}

QString VoiceTalkTurns::channelId() const
{
    return kwo::JsonText::of(m_topicData.value(QStringLiteral("playInfo")).toObject().value(QStringLiteral("liveId")));
}

QString VoiceTalkTurns::currentId() const
{
    return kwo::JsonText::of(m_currentItem.value(QStringLiteral("id")));
}

QJsonArray VoiceTalkTurns::lines() const
{
    return m_topicData.value(QStringLiteral("topicList")).toArray();
}
