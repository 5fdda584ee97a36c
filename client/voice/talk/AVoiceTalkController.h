#pragma once

#include "services/KWORequestsUnderWay.h"

#include <QAudioFormat>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

class IKWOHttpOperator;
class IKWOResOperator;
class Phonex;
class QTimer;
class RecordingUpload;
class VoiceTalkSaves;

// The logic of one role-play voice talk. In a live lesson the student and a
// partner read the two roles over a temporary RTC group: the talk starts
// once the topic detail and the pairing message are both in, each own line
// is recorded from the group's local audio frames, scored, uploaded and
// saved, and the server moves the turns. Alone (no partner, the partner
// left, or in a replay with the recorder's own microphone) the controller
// moves on after each save and settles the talk after the last own line.
// The window creates it once and reuses it; clearData ends a talk.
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
    void setLateUploadMs(int ms) { m_lateUploadMs = ms; }
    // Uploads under way, those of ended talks included.
    int uploadsUnderWay() const { return m_uploading.size(); }

    // State, for the windows and tests.
    int markState() const { return m_markState; }
    int currentIndex() const { return m_currentIndex; }
    int myRole() const { return m_myRole; }
    bool isSingle() const { return m_single; }
    bool isLocalRecordMode() const { return m_localRecordMode; }
    QString opponentId() const { return m_opponentId; }
    QJsonObject topicData() const { return m_topicData; }
    QString wavPath() const { return m_wavPath; }
    // The ids of the answer saves whose answer is awaited.
    QList<int> saveRequestIds() const;
    // The wait before a save the school refused goes again (2000 ms unless set).
    void setSaveResendDelayMs(int ms);
    Phonex *recorder() const { return m_recorder; }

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

private slots:
    void slotOnTempGroupInit(int result);
    void slotOnJoinTepmGroup(int result);
    // The answers to this controller's own topic and reply-notice requests,
    // and their failures: only the running talk's topic acts.
    void slotAnswered(int requestId, const QString &api, const QJsonObject &jsonObj);
    void slotFailed(int requestId, const QString &api, KWORequestsUnderWay::Failure why, int status);
    void slotMarkResult(bool ok, QString errstr, QString message);
    void slotRecordError(int type, QString error);
    void slotVADResult(int vad_status, int sound_intensity, int sound_db);
    void slotTempGroupAutoStateChanged(QString sUserId, int state);
    void slotUserLogout(QVariant user);
    void slotUserOffline(QString uid, int reason);
    void slotReceiveAudioData(QString uid, uchar *ptr, uint sampleRate, uint channel, uint timestamp, uint length);

private:
    void initRecorder();
    static bool isSsoundTsetMode();
    void initSDK(bool isStart);
    void checkTopicData();
    void initSDKEngine();
    void updateTopicIndex();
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
    // The answer text of a saved line: the stored recording and its score,
    // empty without a recording.
    static QString answerText(const QString &recordUrl, const QJsonObject &voiceData);
    // Saves a turn without a recording: the current line's, or the one named.
    void emptySave();
    void emptySave(const QString &sentenceId, bool isTalkEnd);
    void replyNotice(bool partnerGone);
    void uploadWavFile();
    void checkTalkEnd(const QString &sentenceId);
    void slotUploadFinished(RecordingUpload *upload, bool bSucceed, const QString &url);
    void partnerLeft(bool notice);
    void onTopicDetail(const QJsonObject &reply);
    void onAnswerSaved(quint64 talk, const QJsonObject &reply);
    void onSaveRefused(quint64 talk);
    void resetTalk();
    QJsonArray topicList() const;

    IKWOHttpOperator *m_httpOperator = nullptr;
    IKWOResOperator *m_resOperator = nullptr;
    Phonex *m_recorder = nullptr;
    int m_markState = 0;
    int m_currentIndex = -1;
    int m_myRole = 1;
    bool m_localRecordMode = false;
    bool m_single = false;
    // The recorder's kind of reading: the topic's "topicSubType" − 1
    // (sentences until the topic says otherwise).
    int m_coreType = 1;
    QJsonObject m_topicData;
    QString m_opponentId;
    QJsonObject m_exerciseData;
    QString m_recordUrl;
    QJsonObject m_voiceData;
    QString m_wavPath;
    bool m_isTalkEnd = false;
    QJsonObject m_currentItem;
    // The answer saves; each is stamped with the talk it was made in.
    VoiceTalkSaves *m_saves = nullptr;
    // The number of the current talk: one more after each end.
    quint64 m_talk = 1;
    // A finished reading whose score has not come yet.
    bool m_awaitingScore = false;
    // Inside the recorder's start: its reports are answered by the start.
    bool m_startingMark = false;
    // The recorder refused the start under way.
    bool m_startRefused = false;

    KWORequestsUnderWay *m_http = nullptr;
    // The current talk's topic request. The voice score asks on the same
    // path, and an ended talk's topic may still be answered: only this
    // request's answer sets the topic up.
    int m_topicRequestId = -1; // the running talk's topic request
    // Presents the first own line a moment after the topic in a replay.
    QTimer *m_firstLineTimer = nullptr;
    // The talk has been settled: a settlement is saved once.
    bool m_settled = false;
    // The settlement waits for the save of a line on its way.
    bool m_settlementWaits = false;
    // The line whose start failed and was saved empty.
    QString m_failedStartLine;
    // The line whose reading the recorder scores now, and its end flag.
    QString m_markSentenceId;
    bool m_markTalkEnd = false;
    // A recording whose upload is under way: the line it was read for, its
    // score, and the talk it belongs to (saved for that talk when the upload
    // ends after it).
    struct Upload
    {
        QString sentenceId;
        bool isTalkEnd = false;
        QJsonObject voiceData;
        QJsonObject exerciseData;
        bool localRecordMode = false;
        bool talkOver = false;
        quint64 talk = 0;
        // The talk ended while its settlement waited for this line: it
        // follows this line's save.
        bool settlesAfter = false;
    };
    QHash<RecordingUpload *, Upload> m_uploading;
    int m_lateUploadMs = 60000;
    // An upload whose talk ended: saved for that talk when it has ended.
    void finishLateUpload(const Upload &done, bool ok, const QString &url);
    // The settlement of an ended talk after its last line, with its answer.
    void settleLate(const Upload &last, const QString &answer);
    QAudioFormat m_feedFormat;
};
