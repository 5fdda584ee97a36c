#pragma once

#include "voice/talk/VoiceTalkTurns.h"
#include "voice/talk/VoiceTalkUploads.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

class IKWOHttpOperator;
class Phonex;
class QTimer;
class VoiceTalkGroup;
class VoiceTalkReading;
class VoiceTalkSaves;
class VoiceTalkSchool;

// The logic of one role-play voice talk. In a live lesson the student and a
// partner read the two roles over a temporary RTC group: the talk starts
// once the topic detail and the pairing message are both in, each own line
// is recorded from the group's local audio frames, scored, uploaded and
// saved, and the server moves the turns. Alone (no partner, the partner
// left, or in a replay with the recorder's own microphone) the controller
// moves on after each save and settles the talk after the last own line.
// The window creates it once and reuses it; clearData ends a talk.
//
// Its parts, each ended with it: the topic request and notices
// (VoiceTalkSchool), the lines and the pairing (VoiceTalkTurns), the group
// (VoiceTalkGroup), the recorder (VoiceTalkReading), the recordings' uploads
// (VoiceTalkUploads) and the answer saves (VoiceTalkSaves). What it keeps
// itself: the talk under way, its current line's reading and recording,
// and its settlement.
class AVoiceTalkController : public QObject
{
    Q_OBJECT
public:
    explicit AVoiceTalkController(QObject *parent = nullptr);
    ~AVoiceTalkController() override;

    void setLocalRecordMode(bool localRecordMode);
    // The operator that asks the topic and saves the lines; the network
    // centre's unless set before the talk starts. Not owned.
    void setHttpOperator(IKWOHttpOperator *httpOperator);
    // Starts a talk with the pushed exercise's data.
    void getVoiceTalkTopic(const QJsonObject &exercise);
    // One voice-talk message (ClassroomCode::VoiceTalk), its "data" object.
    void receiveSignalMsg(const QJsonObject &data);
    // The popup: the student starts or ends reading a line.
    void startMark(const QJsonObject &item, bool isTalkEnd);
    void stopMark(bool isTalkEnd, const QJsonObject &item);
    // Ends the talk; true also tells the server that the student left.
    // Uploads still under way go on without it (at most the late-upload
    // bound) and save their lines for the talk they were read in.
    void clearData(bool isExit);
    // How long an upload may go on after its talk ended (60000 ms unless set).
    void setLateUploadMs(int ms);
    // Uploads under way, those of ended talks included.
    int uploadsUnderWay() const;

    // State, for the windows and tests.
    int markState() const { return m_markState; }
    int currentIndex() const { return m_turns.currentIndex(); }
    int myRole() const { return m_turns.myRole(); }
    bool isSingle() const { return m_turns.isSingle(); }
    bool isLocalRecordMode() const { return m_localRecordMode; }
    QString opponentId() const { return m_turns.opponentId(); }
    QJsonObject topicData() const { return m_turns.topicData(); }
    QString wavPath() const { return m_wavPath; }
    // The ids of the answer saves whose answer is awaited.
    QList<int> saveRequestIds() const;
    // The wait before a save the school refused goes again (2000 ms unless set).
    void setSaveResendDelayMs(int ms);
    Phonex *recorder() const;

signals:
    void signalRecVoiceTalkTopic(QJsonObject data);
    void signalStartNextTalk(bool isJumpOther);
    void signalRecSource(QString source, QString id);
    void signalRecResultInfo(QJsonObject info);
    void signalRecOtherAudio(bool enableAudio);
    void sigErrorMsg(QString msg);
    void signalExitVoiceTalk(bool isExit);
    void sigTalkItemChanged(QVariantMap mapItem);
    // The reading of the line began and failed (its start was refused, or
    // the engine gave up while the student read): the line is saved empty
    // already, and the reading page's stop must not save it again.
    void signalReadingFailed(QString sentenceId);

private:
    void checkTopicData();
    void updateTopicIndex();
    void onTopicDetail(const QJsonObject &reply);
    // The recorder's result of the line read last, and its errors.
    void onReadingResult(bool ok, const QString &message);
    void onRecordError(int type, const QString &error);
    void onUploadFinished(const VoiceTalkUploads::Line &line, bool ok, const QString &url);
    void saveTopic(bool isTalkEnd, const QString &id, bool talkSettlement);
    // Settles the talk once, after the line on its way if there is one.
    void settle();
    // A line of this talk is being scored or uploaded: its save is to come.
    bool lineOnTheWay() const;
    // Sends the answer save of a line or of the settlement, with the
    // current recording and score.
    void sendSave(bool isTalkEnd, const QString &id, bool talkSettlement);
    // Saves the current line empty after its start failed; the reading
    // page's stop then saves it no more.
    void saveFailedStart();
    // Saves a turn without a recording: the current line's, or the one named.
    void emptySave();
    void emptySave(const QString &sentenceId, bool isTalkEnd);
    void onAnswerSaved(quint64 talk, const QJsonObject &reply);
    void onSaveRefused(quint64 talk);
    void partnerLeft(bool notice);
    void resetTalk();

    VoiceTalkSchool *m_school = nullptr;
    VoiceTalkTurns m_turns;
    VoiceTalkGroup *m_group = nullptr;
    VoiceTalkReading *m_reading = nullptr;
    // The answer saves; each is stamped with the talk it was made in.
    VoiceTalkSaves *m_saves = nullptr;
    VoiceTalkUploads *m_uploads = nullptr;
    // Presents the first own line a moment after the topic in a replay.
    QTimer *m_firstLineTimer = nullptr;

    bool m_localRecordMode = false;
    QJsonObject m_exerciseData;
    // The number of the current talk: one more after each end.
    quint64 m_talk = 1;
    int m_markState = 0;
    // The readings started so far: the number of the one under way or last
    // ended, which its recording's upload carries.
    quint64 m_readingCount = 0;
    bool m_isTalkEnd = false;
    // The line whose reading the recorder scores now, and its end flag.
    QString m_markSentenceId;
    bool m_markTalkEnd = false;
    // The line whose start failed and was saved empty.
    QString m_failedStartLine;
    // The recording of the line saved next and its score.
    QString m_recordUrl;
    QJsonObject m_voiceData;
    QString m_wavPath;
    // The talk has been settled: a settlement is saved once.
    bool m_settled = false;
    // The settlement waits for the save of a line on its way.
    bool m_settlementWaits = false;
};
