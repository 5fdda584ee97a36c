#pragma once

#include "services/KWORequestsUnderWay.h"

#include <phonex/Phonex.h>

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariantMap>

class IKWOHttpOperator;
class IKWOResOperator;
class RecordingUpload;

// The non-visual half of the voice score: fetches the exercise's topic,
// checks the microphone, has the recorder score one reading, writes the
// recording as a WAV file, uploads it and saves the answer, whose reply
// (score, comment, gold) goes to the popup.
class AVoiceScoreDataController : public QObject
{
    Q_OBJECT
public:
    static const char *const TopicDetailPath;
    static const char *const AnswerSavePath;

    // 0 idle, 2 recording, 3 uploading.
    enum RecordState { Idle = 0, Recording = 2, Uploading = 3 };

    explicit AVoiceScoreDataController(QObject *parent = nullptr);
    ~AVoiceScoreDataController() override;

    void requestInteractDetail(const QVariantMap &data);
    void startRecord();
    void stopRecord(bool cancel);

    // The operators that carry requests and uploads: the network centre's
    // unless set (not owned).
    void setHttpOperator(IKWOHttpOperator *httpOperator);
    void setResOperator(IKWOResOperator *resOperator);

    // The recording's parameters, from the stored topic option.
    Phonex::Params recordParams() const;

    int recordState() const { return m_recordState; }
    QVariantMap topicOption() const { return m_topicOption; }
    QString wavPath() const;
    QString recordUrl() const { return m_recordUrl; }
    Phonex *recorder() const { return m_recorder; }

signals:
    void sigErrorMsg(QString strError);
    void sgnlVADResult(int vad_status, int sound_intensity, int sound_db);
    void sgnlRecordError(int type, QString error);
    void sigVoiceResult(QVariantMap mapResult);
    void sigStartRecord();

public slots:
    // The answers to this controller's own requests (the topic and the
    // answer save asked last), and their failures.
    void slotAnswered(int requestId, const QString &api, const QJsonObject &jsonObj);
    void slotFailed(int requestId, const QString &api, KWORequestsUnderWay::Failure why, int status);
    void sltMarkResult(bool ok, QString errstr, QString message);
    void slotUploadFinished(bool bSucceed, QString url);

private:
    bool isSsoundTsetMode();
    void createRecorder();
    void saveInteractAnswer();
    void uploadWavFile();
    void topicReply(const QJsonObject &reply);
    void answerReply(const QJsonObject &reply);

    KWORequestsUnderWay *m_link;
    int m_topicRequestId = -1;
    int m_answerRequestId = -1;
    QVariantMap m_interactData;
    QVariantMap m_topicOption;
    Phonex *m_recorder = nullptr;
    QVariantMap m_voiceData;
    int m_recordState = Idle;
    QString m_recordUrl;
    RecordingUpload *m_upload;
};
