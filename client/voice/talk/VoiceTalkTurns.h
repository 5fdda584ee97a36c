#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

// The lines of one talk and whose they are: the topic's lines, the pairing
// (the student's role, the partner, or the student alone) and the line that
// is current. With a partner the server moves the turns; alone the student
// moves on to the next own line. Its log lines keep the controller's names,
// as the talk's log has always been read by them.
class VoiceTalkTurns
{
public:
    // The topic detail's "data": its lines, and the kind of reading. A
    // replay's student reads alone, the role that the topic names.
    void setTopic(const QJsonObject &data, bool localRecordMode);
    // The talk's pairing message; false, and nothing changes, when it is
    // malformed or the talk is paired already.
    bool pair(const QJsonObject &data, const QString &studentId);
    // The partner left: the student goes on alone.
    void goAlone() { m_single = true; }
    // The current line is not the student's.
    bool partnersLine() const;
    // The next line becomes current: the next own one when alone. Its change
    // for the popup (sentence id and index), none after the last.
    std::optional<QVariantMap> next();
    // The server's turn message: its "sort" (from 1) becomes current if it
    // is beyond the current line. Its change for the popup, or none.
    std::optional<QVariantMap> moveTo(const QJsonObject &data);
    // Alone, the line is the student's last one: the talk is over.
    bool isLastOwnLine(const QString &sentenceId) const;
    void reset();

    bool hasLines() const { return m_topicData.contains(QStringLiteral("topicList")); }
    bool isPaired() const { return m_topicData.contains(QStringLiteral("playInfo")); }
    // The pairing's channel of the temporary group.
    QString channelId() const;
    QJsonObject topicData() const { return m_topicData; }
    int coreType() const { return m_coreType; }
    int currentIndex() const { return m_currentIndex; }
    QJsonObject currentLine() const { return m_currentItem; }
    QString currentId() const;
    int myRole() const { return m_myRole; }
    bool isSingle() const { return m_single; }
    QString opponentId() const { return m_opponentId; }

private:
    QJsonArray lines() const;

    QJsonObject m_topicData;
    // The recorder's kind of reading: the topic's "topicSubType" − 1
    // (sentences until the topic says otherwise).
    int m_coreType = 1;
    int m_currentIndex = -1;
    QJsonObject m_currentItem;
    int m_myRole = 1;
    bool m_single = false;
    QString m_opponentId;
};
