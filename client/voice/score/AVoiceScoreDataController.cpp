/*
 * Takes one voice exercise from its topic to the saved answer. requestInteractDetail() fetches the
 * topic, whose reply starts the recorder; the recorder's mark is kept while the sound is saved as
 * a WAV file and uploaded, and the resulting address and the mark are then posted together. Each
 * step starts the next from its own slot, and a failing step emits sigErrorMsg instead. The stored
 * topic option outlives an attempt, so startRecord() can be called again without a new request.
 */
#include "voice/score/AVoiceScoreDataController.h"
#include "lesson/ClassroomValues.h"

#include "common/AppProperty.h"
#include "recording/ReadingParams.h"
#include "recording/RecordingUpload.h"
#include "recording/VoiceRecorderSettings.h"

#include <calyx/CSDKManager.h>
#include "interactions/InteractParameters.h"
#include "services/KWOSchoolApi.h"
#include "common/AppPropertyKeys.h"
#include <common/LogMask.h>
#include <phonex/Phonex.h>

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

const char *const AVoiceScoreDataController::TopicDetailPath = KWOSchoolApi::path(KWOSchoolApi::TopicDetail);
const char *const AVoiceScoreDataController::AnswerSavePath = KWOSchoolApi::path(KWOSchoolApi::AnswerSave);

namespace {

// One-line JSON for the log, masked before it is turned into text.
QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(kwo::LogMask::mask(object)).toJson(QJsonDocument::Compact));
}

} // namespace

// The recorder is not built here but by the first startRecord() that finds a microphone.
AVoiceScoreDataController::AVoiceScoreDataController(QObject *parent)
    : QObject(parent)
    , m_link(new KWORequestsUnderWay(this))
    , m_upload(new RecordingUpload(this))
{
    connect(m_link, &KWORequestsUnderWay::answered, this, &AVoiceScoreDataController::slotAnswered);
    connect(m_link, &KWORequestsUnderWay::failed, this, &AVoiceScoreDataController::slotFailed);
    connect(m_upload, &RecordingUpload::sigUploadFinished, this, &AVoiceScoreDataController::slotUploadFinished);
}

AVoiceScoreDataController::~AVoiceScoreDataController()
{
    qDebug() << "AVoiceScoreDataController::~AVoiceScoreDataController";
    if (m_recorder) {
        // The state stays at Uploading after an upload has ended; stopUpload() then finds nothing
        // under way and does nothing.
        if (m_recordState == Recording) {
            m_recorder->realTimeStop(true);
        } else if (m_recordState == Uploading) {
            // The upload goes on; its file goes with the uploader, a child.
            m_upload->stopUpload();
        }
        m_recordState = Idle;
        // Only shuts the recorder down; the object itself is a child and is deleted with the
        // controller.
        m_recorder->unInit();
    }
}

void AVoiceScoreDataController::setHttpOperator(IKWOHttpOperator *httpOperator)
{
    m_link->setOperator(httpOperator);
}

void AVoiceScoreDataController::setResOperator(IKWOResOperator *resOperator)
{
    m_upload->setResOperator(resOperator);
}

QString AVoiceScoreDataController::wavPath() const
{
    return m_upload->wavPath();
}

void AVoiceScoreDataController::requestInteractDetail(const QVariantMap &data)
{
    // Kept because saveInteractAnswer() later takes the exercise, log, source and play type from
    // it.
    m_interactData = data;
    const QJsonObject body{
        {"qvzStudentId", kwo::AppProperty::text(kwo::appkey::QvzStudentId)},
        {"diyLessonId", kwo::AppProperty::text(kwo::appkey::DiyLessonId)},
        {"classId", kwo::AppProperty::text(kwo::appkey::ClassId)},
        {"groupCode", kwo::AppProperty::text(kwo::appkey::PkGroupCode)},
        {"topicId", data.value(QStringLiteral("exciseId")).toString()},
        {"source", classroom::countOf(QJsonValue::fromVariant(data.value(QStringLiteral("source"))))},
        {"courseId", kwo::AppProperty::text(kwo::appkey::CourseId)},
        {"logId", data.value(QStringLiteral("exciseLogId")).toString()}};
    qDebug() << "AVoiceScoreDataController::requestInteractDetail"
             << QStringLiteral(" %1  params===").arg(QLatin1String(TopicDetailPath)) << compact(body);
    // A second request replaces the number, so a late answer to the first one is no longer
    // recognised and is dropped.
    m_topicRequestId = m_link->post(body, QString::fromLatin1(TopicDetailPath));
}

// Both kinds of request share one link, so the request number, not the path, decides which reply
// this is.
void AVoiceScoreDataController::slotAnswered(int requestId, const QString &api, const QJsonObject &jsonObj)
{
    Q_UNUSED(api)
    if (requestId == m_topicRequestId)
        topicReply(jsonObj);
    else if (requestId == m_answerRequestId)
        answerReply(jsonObj);
}

void AVoiceScoreDataController::topicReply(const QJsonObject &reply)
{
    // Only a JSON true counts as success; a missing field, the number 1 or the text "true" takes
    // the failure branch.
    if (reply.value(QStringLiteral("success")) != QJsonValue(true)) {
        emit sigErrorMsg(reply.value(QStringLiteral("failMsg")).toString());
        return;
    }
    const QVariantMap data = reply.value(QStringLiteral("data")).toObject().toVariantMap();
    // Success without any data is treated as a failure, since there would be nothing to read
    // aloud.
    if (data.isEmpty()) {
        emit sigErrorMsg(QStringLiteral("评测失败"));
        return;
    }
    const QVariantList options = data.value(QStringLiteral("voiceTopicOptions")).toList();
    if (options.isEmpty())
        return;
    // Only the first option is used. The sub type belongs to the topic, not to the option, so it
    // is copied in for recordParams() to find.
    m_topicOption = options.first().toMap();
    m_topicOption.insert(QStringLiteral("topicSubType"), data.value(QStringLiteral("topicSubType")));
    startRecord();
}

void AVoiceScoreDataController::answerReply(const QJsonObject &reply)
{
    qDebug() << "AVoiceScoreDataController::answerReply"
             << "answer save replayId" << m_answerRequestId;
    if (reply.value(QStringLiteral("success")) != QJsonValue(true)) {
        emit sigErrorMsg(reply.value(QStringLiteral("failMsg")).toString());
        return;
    }
    const QVariantMap data = reply.value(QStringLiteral("data")).toObject().toVariantMap();
    // Only a reply of interaction type 2 carries on to the popup; a successful one of another type
    // emits nothing.
    if (classroom::countOf(QJsonValue::fromVariant(data.value(QStringLiteral("interactionType")))) == 2)
        emit sigVoiceResult(data);
}

void AVoiceScoreDataController::startRecord()
{
    const CDeviceState state = CSDKManager::GetSDKManagerInst()->GetDeviceState();
    qDebug() << "AVoiceScoreDataController::startRecord"
             << "state.enableAudio  ==" << state.enableAudio;
    // Checked before the recorder is built, so without a microphone m_recorder may still be null
    // after this call.
    if (state.enableMic != 1) {
        emit sigErrorMsg(QStringLiteral("没有麦克风，录音失败！"));
        return;
    }
    // Built once and used again for the later attempts.
    if (!m_recorder)
        createRecorder();

    const Phonex::Params params = recordParams();
    // The state changes and sigStartRecord goes out only if the recorder has accepted the
    // parameters; the popup appears on that signal.
    if (m_recorder->realTimeMark(params, false)) {
        m_recordState = Recording;
        emit sigStartRecord();
    } else {
        emit sigErrorMsg(QStringLiteral("录音失败"));
    }
}

Phonex::Params AVoiceScoreDataController::recordParams() const
{
    Phonex::Params params;
    params.coreType = ReadingParams::coreType(m_topicOption.value(QStringLiteral("topicSubType")));
    params.duration = ReadingParams::durationMs(m_topicOption.value(QStringLiteral("followTime")));
    // The recorder writes the text into the engine's request itself.
    params.refText = m_topicOption.value(QStringLiteral("textContent")).toString();
    // Evaluate type 2 turns on the comparison with the standard recording. For other types the
    // address below is still filled in, but the switch stays off.
    params.enableCompareAudio = classroom::countOf(
                                    QJsonValue::fromVariant(m_topicOption.value(QStringLiteral("evaluateType"))))
                                == 2;
    params.stdAudioUrl = m_topicOption.value(QStringLiteral("recordUrl")).toString();
    // The popup relies on these voice detection results to end a recording: it calls stopRecord()
    // when they report silence.
    params.vadEnable = true;
    return params;
}

void AVoiceScoreDataController::createRecorder()
{
    m_recorder = new Phonex(this);
    // Connected before init(), so that a signal sent during the set-up is not lost. Errors and
    // voice detection results are passed straight on as this class's own signals.
    connect(m_recorder, &Phonex::sgnlMarkResult, this, &AVoiceScoreDataController::sltMarkResult);
    connect(m_recorder, &Phonex::sgnlRecordError, this, &AVoiceScoreDataController::sgnlRecordError);
    connect(m_recorder, &Phonex::sgnlVADResult, this, &AVoiceScoreDataController::sgnlVADResult);
    m_recorder->init(VoiceRecorderSettings::config(isSsoundTsetMode(), 5000, 3000));
    m_recorder->updateAuthInfo(VoiceRecorderSettings::authInfo());
}

void AVoiceScoreDataController::stopRecord(bool cancel)
{
    // Can happen in normal use: after a first attempt without a microphone the popup calls
    // stopRecord() before it tries again.
    if (!m_recorder) {
        qDebug() << "AVoiceScoreDataController::stopRecord"
                 << "error: engine is null.";
        return;
    }
    m_recorder->realTimeStop(cancel);
}

bool AVoiceScoreDataController::isSsoundTsetMode()
{
    const bool testMode = VoiceRecorderSettings::testMode();
    qDebug() << "AVoiceScoreDataController::isSsoundTsetMode" << testMode;
    return testMode;
}

void AVoiceScoreDataController::sltMarkResult(bool ok, QString errstr, QString message)
{
    qDebug() << "AVoiceScoreDataController::sltMarkResult" << ok << errstr << message;
    // No file has been written at this point, so a failed mark leaves nothing to remove.
    if (!ok) {
        emit sigErrorMsg(QStringLiteral("评测失败"));
        return;
    }
    // The mark is kept until the upload is done and the answer is posted. Text that is no JSON
    // object gives an empty map.
    m_voiceData = QJsonDocument::fromJson(message.toUtf8()).object().toVariantMap();
    if (!m_upload->save(m_recorder)) {
        qDebug() << "AVoiceScoreDataController::sltMarkResult"
                 << "error: save wav file filed.";
        emit sigErrorMsg(QStringLiteral("录音失败"));
        return;
    }
    uploadWavFile();
}

void AVoiceScoreDataController::uploadWavFile()
{
    qDebug() << "AVoiceScoreDataController::uploadWavFile" << m_upload->wavPath();
    // From here on the destructor stops the upload instead of the recorder.
    m_recordState = Uploading;
    m_upload->upload();
}

void AVoiceScoreDataController::slotUploadFinished(bool bSucceed, QString url)
{
    // Without an address no answer is posted, so the mark of this attempt does not reach the
    // server.
    if (!bSucceed) {
        emit sigErrorMsg(QStringLiteral("录音失败"));
        return;
    }
    m_recordUrl = url;
    saveInteractAnswer();
}

// Posts the answer with the fields that describe the lesson, the student and the exercise. The
// number of the request is kept so that slotAnswered() can tell the reply from a topic reply.
void AVoiceScoreDataController::saveInteractAnswer()
{
    const QJsonObject answer{{"recordUrl", m_recordUrl}, {"voiceData", QJsonObject::fromVariantMap(m_voiceData)}};
    QJsonObject body = InteractParameters::lessonFields();
    // The answer travels as JSON text inside the JSON body, not as a nested object. studentId and
    // ryId carry the same value; qvzStudentId is a different one.
    const QJsonObject own{
        {"answer", QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact))},
        {"source", classroom::countOf(QJsonValue::fromVariant(m_interactData.value(QStringLiteral("source"))))},
        {"studentId", kwo::AppProperty::text(kwo::appkey::RyId)},
        {"roomId", kwo::AppProperty::text(kwo::appkey::TeacherRoomId)},
        {"ryId", kwo::AppProperty::text(kwo::appkey::RyId)},
        {"questionId", m_interactData.value(QStringLiteral("exciseId")).toString()},
        {"teacherId", kwo::AppProperty::text(kwo::appkey::TeacherId)},
        {"teacherName", kwo::AppProperty::text(kwo::appkey::TeacherName)},
        {"interactType", 2},
        {"playType", classroom::countOf(QJsonValue::fromVariant(m_interactData.value(QStringLiteral("playType"))))},
        {"qvzStudentId", kwo::AppProperty::text(kwo::appkey::QvzStudentId)},
        {"logId", m_interactData.value(QStringLiteral("exciseLogId")).toString()},
        {"userLectureId", kwo::AppProperty::text(kwo::appkey::UserLectureId)},
        {"groupCode", kwo::AppProperty::text(kwo::appkey::PkGroupCode)},
        {"parentRoomId", kwo::AppProperty::text(kwo::appkey::ParentRoomId)}};
    // Inserted after the common lesson fields, so where both have a key, the value from here wins.
    for (auto it = own.begin(); it != own.end(); ++it)
        body.insert(it.key(), it.value());
    qDebug() << "AVoiceScoreDataController::saveInteractAnswer"
             << QStringLiteral(" %1  params===").arg(QLatin1String(AnswerSavePath));
    m_answerRequestId = m_link->post(body, QString::fromLatin1(AnswerSavePath));
}

// Turns a failed request into one sigErrorMsg, on which a visible popup spends an attempt. A
// refusal shows its status, so 500 reads "errCode = 500"; the time-out text is the same for the
// topic and the answer.
void AVoiceScoreDataController::slotFailed(int requestId, const QString &api, KWORequestsUnderWay::Failure why,
                                           int status)
{
    qWarning() << "AVoiceScoreDataController::slotFailed" << api << why << status;
    // Failures of requests that a newer one has replaced are logged above but not shown.
    if (requestId != m_topicRequestId && requestId != m_answerRequestId)
        return;
    if (why == KWORequestsUnderWay::Failure::TimedOut)
        emit sigErrorMsg(QStringLiteral("save is timeout"));
    else if (why == KWORequestsUnderWay::Failure::Refused)
        emit sigErrorMsg(QStringLiteral("errCode = %1").arg(status));
    else
        emit sigErrorMsg(QStringLiteral("评测失败"));
}
