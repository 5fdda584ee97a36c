#pragma once

#include <QJsonObject>
#include <QString>

// The school API paths of a voice talk and their request bodies, filled from
// the exercise data and the application properties.
namespace VoiceTalkRequests {

extern const char *const kTopicDetailPath;
extern const char *const kAnswerSavePath;
extern const char *const kReplyNoticePath;

// The topic detail of the exercise; playType 2 in a replay, else 1.
QJsonObject topicDetail(const QJsonObject &exercise, bool localRecordMode);
// The answer text of a saved line: the stored recording and its score,
// empty without a recording.
QString answerText(const QString &recordUrl, const QJsonObject &voiceData);
// The save of one turn (answer text, sentence id) or of the settlement.
QJsonObject answerSave(const QJsonObject &exercise, bool localRecordMode, const QString &answer, bool isTalkEnd,
                       bool talkSettlement, const QString &sentenceId);
// The notice that the student goes on alone (outType 3) or leaves (4).
QJsonObject replyNotice(const QJsonObject &exercise, bool partnerGone);

} // namespace VoiceTalkRequests
