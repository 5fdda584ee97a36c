#pragma once

#include <trellis/ABaseWebWidget.h>

#include "interactions/PageErrorEvents.h"

#include <QJsonObject>
#include <QString>
#include <QVariantList>

class IKWOCef;
class IKWOCefManager;
class IKWOResOperator;
class Phonex;
class RecordingUpload;
class WebPageBridge;

// The window of the exercise the teacher pushes (and a replay reaches): the
// school's exercise page in a browser view, fed the exercise and lesson
// data; it learns from the page when the student has answered (gold and
// answer combo), records and scores the student's voice for spoken
// exercises (the WAV file is uploaded and the page gets its URL and the
// score) and reports the page's errors as analytics events. The owner
// creates it once and reuses it for every question.
class InteractQuestionWidget : public ABaseWebWidget
{
    Q_OBJECT
public:
    // Browser levels and statuses reported as page errors.
    static constexpr int kConsoleErrorLevel = 4;
    static constexpr int kResourceFailedStatus = 4;

    // manager may be null: the window then never shows a page.
    explicit InteractQuestionWidget(IKWOCefManager *manager, QWidget *parent = nullptr);
    ~InteractQuestionWidget() override;

    // Keeps the question, clears "answered" and loads the exercise page.
    void loadExercise(int interactType, const QString &courseId, const QString &diyLessonId, const QString &exciseId,
                      const QString &exciseLogId, int source, int checkAnswer);
    // True in a running lesson; false after its end and in a replay.
    void setLive(bool live) { m_live = live; }
    bool isLive() const { return m_live; }
    // The page reported an answer since the last loadExercise.
    bool isAnswered() const { return m_answered; }

    void invokeWebMethod(const QJsonObject &message);
    // Hands the page the outcome of a recording as "getRecord".
    void sendWebMsg(bool ok, const QString &errmsg, const QString &recordUrl, const QJsonObject &voiceData);
    // Starts a recording when the microphone can be recorded.
    void startRecord();

    void reload() override;
    // Leaves the page for a blank one and hides the window.
    void closeWeb() override;

    // The exercise page's address for the question last loaded.
    const QString &exerciseUrl() const { return m_url; }
    // The "data" of "getExercise".
    QJsonObject exerciseData() const;
    // 0 idle, 1 recording, 2 uploading the recording.
    int recordState() const { return m_recordState; }
    IKWOCef *view() const;
    // The recorder, made at the first recording.
    Phonex *recorder() const { return m_recorder; }
    // The operator that uploads recordings: the network centre's unless set
    // (not owned).
    void setResOperator(IKWOResOperator *resOperator);
    // The folder whose "web" subfolder the view serves locally.
    void setProgramDir(const QString &dir);

signals:
    void signalComboChanged(int combo);
    void signalH5LoadFinished();
    void signalCompleteAnswer();
    void signalReload();
    // An analytics event for the free-JSON channel.
    void sigAddDot_Y(QJsonObject value);

public slots:
    void sltMarkResult(bool ok, QString errstr, QString message);
    void sltRecordError(int type, QString error);
    void slotInvokeMethodNotify(const QString &method, const QVariantList &arguments);
    void slotOnResourceLoadComplete(int requestStatus, QString requestUrl, qint64 length);
    void slotOnConsoleMessage(int level, const QString &message, const QString &source, int line);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void answerResult(const QVariantList &arguments);
    void recordClick(const QVariantList &arguments);
    void addPageErrorDot(const QJsonObject &extraValue);
    void createRecorder();
    void sendFailure(const QString &errmsg);
    // Sends the recorder's last recording with its scores; each recording
    // has its own upload, which ends with its own answer to the page.
    bool uploadWavFile(const QJsonObject &voiceData);
    void uploadFinished(RecordingUpload *upload, bool ok, const QString &url, const QJsonObject &voiceData);
    // The exercise on the page ends: its recording is abandoned, and its
    // uploads stop with their files, so that nothing of it reaches the
    // next exercise's page.
    void dropRecording();

    WebPageBridge *m_bridge;
    bool m_live = false;
    int m_interactType = 1;
    QString m_exerciseId;
    QString m_exerciseLogId;
    PageErrorEvents m_errorEvents;
    int m_source = 0;
    int m_checkAnswer = 1;
    int m_recordState = 0;
    QString m_recordUrl;
    QString m_textContent;
    int m_topicSubType = 0;
    int m_evaluateType = 0;
    QString m_url;
    bool m_answered = false;
    // An exercise is asked for: from loadExercise until closeWeb. The page's
    // calls count only then.
    bool m_asked = false;
    Phonex *m_recorder = nullptr;
    QString m_uploadedUrl;
    IKWOResOperator *m_resOperator = nullptr;
    // The recordings on their way, oldest first.
    QList<RecordingUpload *> m_uploads;
};
