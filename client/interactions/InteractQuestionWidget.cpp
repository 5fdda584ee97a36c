/*
 * Hosts the web page of one exercise and answers its calls. loadExercise stores the ids and opens
 * the address; the page then reports that it is ready and gets the exercise data through the
 * bridge. A spoken answer runs from recordClick to the recorder, from its score to a WAV upload,
 * and from there to sendWebMsg, which tells the page the outcome. m_recordState follows this: 1
 * while a recording runs or is scored, 2 during the upload, 0 otherwise. m_asked shuts out page
 * calls once the exercise is withdrawn.
 */
#include "interactions/InteractQuestionWidget.h"

#include "common/AppProperty.h"
#include "kwocef/IKWOCef.h"
#include "interactions/InteractParameters.h"
#include "interactions/LessonGold.h"
#include "interactions/NativeDataMessage.h"
#include "interactions/WebPageBridge.h"

#include <calyx/CSDKManager.h>
#include "common/AppPropertyKeys.h"
#include "common/UrlPath.h"
#include <common/LogMask.h>
#include "recording/ReadingParams.h"
#include "recording/RecordingUpload.h"
#include "recording/VoiceRecorderSettings.h"
#include <phonex/Phonex.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QJsonDocument>
#include <QUrl>
#include <QVariant>

namespace {

const char *const kWindowName = "InteractQuestionWidget";

// Turns "a&b=1" into "a%26b%3D1". The result is plain ASCII, so reading it as Latin-1 loses
// nothing.
QString encoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// A source address as it may be logged: no query, secrets masked.
QString loggedUrl(const QString &url)
{
    return kwo::LogMask::maskText(PageErrorEvents::withoutQuery(url));
}

} // namespace

InteractQuestionWidget::InteractQuestionWidget(IKWOCefManager *manager, QWidget *parent)
    : ABaseWebWidget(parent)
    , m_bridge(new WebPageBridge(manager, QLatin1String(kWindowName), this))
{
    setWindowTitle(QStringLiteral("推题"));
    setStyleSheet(QStringLiteral("border-radius:5px;"));
    // The view starts blank; loadExercise gives it an address later. The signals are connected by
    // their text because the view is reached as a plain QObject: a slot renamed or given other
    // argument types still compiles, but the connection fails at run time.
    m_bridge->prepareView(QStringLiteral("about:blank"), this, [this](IKWOCef *view) {
        QObject *object = view->getObject();
        connect(object, SIGNAL(signalInvokeMethodNotify(QString, QVariantList)), this,
                SLOT(slotInvokeMethodNotify(QString, QVariantList)));
        connect(object, SIGNAL(signalOnConsoleMessage(int, QString, QString, int)), this,
                SLOT(slotOnConsoleMessage(int, QString, QString, int)));
        connect(object, SIGNAL(signalOnResourceLoadComplete(int, QString, qint64)), this,
                SLOT(slotOnResourceLoadComplete(int, QString, qint64)));
    });
}

// The bridge, a child, gives the view back to the browser manager. The
// recorder's engine goes before the recorder itself (a child too); an
// upload under way loses its file with the uploader.
InteractQuestionWidget::~InteractQuestionWidget()
{
    if (!m_recorder)
        return;
    if (m_recordState == 1)
        m_recorder->realTimeStop(true);
    m_recorder->unInit();
}

void InteractQuestionWidget::setResOperator(IKWOResOperator *resOperator)
{
    // Handed to each uploader as it is created, so a change affects later uploads only.
    m_resOperator = resOperator;
}

IKWOCef *InteractQuestionWidget::view() const
{
    return m_bridge->view();
}

void InteractQuestionWidget::setProgramDir(const QString &dir)
{
    m_bridge->setProgramDir(dir);
}

// Replaces the current exercise with another one. The ids go into one arg call, which fills the
// three markers in a single pass; with chained calls, a percent sign and digits in an encoded id
// could be taken for a marker.
void InteractQuestionWidget::loadExercise(int interactType, const QString &courseId, const QString &diyLessonId,
                                          const QString &exciseId, const QString &exciseLogId, int source,
                                          int checkAnswer)
{
    // Comes before the ids change: a score or upload of the former question must not be reported
    // to the new question's page.
    dropRecording();
    m_interactType = interactType;
    m_exerciseId = exciseId;
    m_exerciseLogId = exciseLogId;
    m_errorEvents.reset();
    m_source = source;
    m_checkAnswer = checkAnswer;
    m_answered = false;
    // From here on slotInvokeMethodNotify takes the page's calls. It is set before the navigation
    // so that the new page's first call is not turned away.
    m_asked = true;
    // The ids come from the classroom message: encoded, they cannot add
    // parameters of their own to the address.
    m_url = kwo::UrlPath::join(kwo::AppProperty::text(kwo::appkey::ExerciseHost),
                               QStringLiteral("/exercise_qa?courseId=%1&diyLessonId=%2&questionId=%3")
                                   .arg(encoded(courseId), encoded(diyLessonId), encoded(exciseId)));
    qInfo() << "question:url" << m_url;
    if (IKWOCef *current = view())
        current->navigateToUrl(m_url);
}

// Builds the answer to "isReady" from the current members at each call, so a page that loads again
// gets the present state. For example, "checkAnswer" is what loadExercise was given until an
// answer arrives, and 1 after that.
QJsonObject InteractQuestionWidget::exerciseData() const
{
    static const char *const kProperties[][2] = {
        {"qvzStudentId", kwo::appkey::QvzStudentId},   {"studentId", kwo::appkey::RyId},
        {"userLectureId", kwo::appkey::UserLectureId}, {"groupCode", kwo::appkey::PkGroupCode},
        {"groupName", kwo::appkey::GroupName},         {"courseType", kwo::appkey::CourseTypeFlag},
    };
    QJsonObject data = InteractParameters::lessonFields();
    for (const auto &key : kProperties)
        data.insert(QLatin1String(key[0]), kwo::AppProperty::text(key[1]));
    data.insert(QStringLiteral("logId"), m_exerciseLogId);
    data.insert(QStringLiteral("questionId"), m_exerciseId);
    data.insert(QStringLiteral("interactType"), m_interactType);
    data.insert(QStringLiteral("playType"), m_live ? 1 : 2);
    data.insert(QStringLiteral("source"), m_source);
    data.insert(QStringLiteral("checkAnswer"), m_checkAnswer);
    // Compared as a number but sent as text; for other institutions the key is missing.
    if (qApp->property(kwo::appkey::InstitutionId).toInt() == InteractParameters::kOwnInstitution)
        data.insert(QStringLiteral("institutionId"), kwo::AppProperty::text(kwo::appkey::InstitutionId));
    return data;
}

void InteractQuestionWidget::invokeWebMethod(const QJsonObject &message)
{
    m_bridge->invokeWebMethod(message);
}

void InteractQuestionWidget::reload()
{
    qInfo() << "InteractQuestionWidget::reload";
    // The ids and m_asked stay as they are, so when the reloaded page reports ready it gets the
    // same exercise again.
    if (IKWOCef *current = view())
        current->reload();
}

void InteractQuestionWidget::closeWeb()
{
    // The exercise is taken back: what its page still sends counts no more.
    m_asked = false;
    // Follows the closing of the gate, so neither a recording nor an upload of the withdrawn
    // exercise can still send its result to the page.
    dropRecording();
    if (IKWOCef *current = view())
        current->navigateToUrl(QStringLiteral("about:blank"));
    hide();
}

void InteractQuestionWidget::slotInvokeMethodNotify(const QString &method, const QVariantList &arguments)
{
    // Arguments carry the student's answers: only their number is logged.
    qInfo() << "InteractQuestionWidget::slotInvokeMethodNotify" << method << arguments.size();
    if (!m_asked) {
        qInfo() << "InteractQuestionWidget: no exercise is asked for, the call is left alone";
        return;
    }
    if (method == QLatin1String("isReady")) {
        const QJsonObject data = exerciseData();
        qInfo() << "getExercise:json:" << data.value(QStringLiteral("questionId")).toString();
        invokeWebMethod(NativeDataMessage::make(QStringLiteral("getExercise"), data));
    } else if (method == QLatin1String("getNaPublicParameters")) {
        // A window that is not live gives liveType 2; a live one gives 1 or 3 by course type. The
        // log id is passed by address, so the key is there even when the id is empty.
        const QJsonObject message = NativeDataMessage::make(
            QStringLiteral("receiveNaPublicParameters"),
            InteractParameters::buildPublicParameters(InteractParameters::liveType(!m_live), &m_exerciseLogId));
        qInfo() << "receiveNaPublicParameters:json:";
        invokeWebMethod(message);
    } else if (method == QLatin1String("closeExercise")) {
        // Only hides the window: the page stays loaded and m_asked stays true, so its later calls
        // are still handled.
        hide();
    } else if (method == QLatin1String("answerResult")) {
        answerResult(arguments);
    } else if (method == QLatin1String("recordClick")) {
        recordClick(arguments);
    } else if (method == QLatin1String("reloadExercise")) {
        // Nothing is reloaded here; the request is passed on to whoever listens to the signal.
        emit signalReload();
    } else if (method == QLatin1String("closeLoading")) {
        emit signalH5LoadFinished();
    }
}

void InteractQuestionWidget::answerResult(const QVariantList &arguments)
{
    // Both are set before the argument is looked at, so even an unreadable answer makes a later
    // "isReady" return "checkAnswer" 1.
    m_answered = true;
    m_checkAnswer = 1;
    QJsonObject object;
    // An answer the page could not describe still completes the question.
    if (NativeDataMessage::parseArgument(arguments, &object) && !object.isEmpty()
        && object.value(QStringLiteral("success")) == QJsonValue(true)) {
        // Reached only if "success" is the JSON value true; the number 1 or the text "true" brings
        // neither combo nor coins.
        const QJsonObject data = object.value(QStringLiteral("data")).toObject();
        // Without the key no combo change is announced, so a missing count is not mistaken for 0.
        if (data.contains(QStringLiteral("comboCount")))
            emit signalComboChanged(NativeDataMessage::integer(data, QStringLiteral("comboCount")));
        LessonGold::addFromPage(NativeDataMessage::integer(data, QStringLiteral("coinsCount")), m_exerciseLogId);
    }
    emit signalCompleteAnswer();
}

void InteractQuestionWidget::recordClick(const QVariantList &arguments)
{
    QJsonObject object;
    if (!NativeDataMessage::parseArgument(arguments, &object) || object.isEmpty())
        return;
    // A status sent as text is no number: it reads as 0, a stop.
    switch (object.value(QStringLiteral("recordStatus")).toInt()) {
    case 1:
        // Kept in members because startRecord reads them from there; a missing number becomes 0
        // and a missing text becomes empty.
        m_topicSubType = object.value(QStringLiteral("topicSubType")).toInt();
        m_evaluateType = object.value(QStringLiteral("evaluateType")).toInt();
        m_recordUrl = object.value(QStringLiteral("recordUrl")).toString();
        m_textContent = object.value(QStringLiteral("textContent")).toString();
        startRecord();
        break;
    case 0:
        // A missing status also reads as 0 and ends here. Stopping with false lets the recording
        // be scored: the result arrives in sltMarkResult, and m_recordState stays 1 until then.
        qInfo() << "InteractQuestionWidget::stopRecord";
        if (m_recorder)
            m_recorder->realTimeStop(false);
        else
            qInfo() << "error: engine is null.";
        break;
    default:
        break;
    }
}

// Starts a recording for the values recordClick stored. A missing microphone or a refused start is
// answered to the page at once, so it is not left waiting for a result.
void InteractQuestionWidget::startRecord()
{
    const CDeviceState state = CSDKManager::GetSDKManagerInst()->GetDeviceState();
    qInfo() << "InteractQuestionWidget::startRecord"
            << "state.enableAudio  ==" << state.enableAudio;
    if (state.enableMic != 1) {
        sendFailure(QStringLiteral("没有麦克风，录音失败！"));
        return;
    }
    // Made at the first recording and reused by later ones, so a page that never records needs no
    // engine.
    if (!m_recorder)
        createRecorder();
    Phonex::Params params;
    params.coreType = ReadingParams::coreType(QVariant(m_topicSubType));
    params.duration = 1000000;
    // The page sends its text with line breaks and quotes escaped; the
    // recorder takes plain text.
    params.refText = QString(m_textContent)
                         .replace(QLatin1String("\\n"), QLatin1String("\n"))
                         .replace(QLatin1String("\\\""), QLatin1String("\""));
    // Only evaluateType 2 turns the comparison on; the standard audio address is filled in either
    // way.
    params.enableCompareAudio = m_evaluateType == 2;
    params.stdAudioUrl = m_recordUrl;
    params.vadEnable = false;
    // The state becomes 1 only after a successful start. Set earlier, an error signal raised
    // during a refused start would make sltRecordError answer as well, and the page would get two
    // failures.
    if (m_recorder->realTimeMark(params, false))
        m_recordState = 1;
    else
        sendFailure(QStringLiteral("录音失败"));
}

void InteractQuestionWidget::createRecorder()
{
    m_recorder = new Phonex(this);
    // Connected before init, so an error signalled during the set-up reaches sltRecordError, which
    // then only logs it because no recording is under way.
    connect(m_recorder, &Phonex::sgnlMarkResult, this, &InteractQuestionWidget::sltMarkResult);
    connect(m_recorder, &Phonex::sgnlRecordError, this, &InteractQuestionWidget::sltRecordError);
    m_recorder->init(VoiceRecorderSettings::config(false, 3000, 3000));
    m_recorder->updateAuthInfo(VoiceRecorderSettings::authInfo());
}

void InteractQuestionWidget::sendFailure(const QString &errmsg)
{
    // The page gets "errno" 1 with an empty address and empty voice data, and m_recordState
    // returns to 0.
    sendWebMsg(false, errmsg, QString(), QJsonObject());
}

void InteractQuestionWidget::sltMarkResult(bool ok, QString errstr, QString message)
{
    qInfo() << "InteractQuestionWidget::sltMarkResult" << ok << errstr << message;
    if (ok) {
        // True means that the upload has begun and uploadFinished will answer the page later;
        // answering here too would send two results. A message that is not a JSON object gives
        // empty voice data but does not stop the upload.
        if (uploadWavFile(QJsonDocument::fromJson(message.toUtf8()).object()))
            return;
        qInfo() << "InteractQuestionWidget::sltMarkResult"
                << "error: save wav file filed.";
    }
    // The recorder's own reason stays in the log.
    sendFailure(QStringLiteral("评测失败"));
}

bool InteractQuestionWidget::uploadWavFile(const QJsonObject &voiceData)
{
    auto *upload = new RecordingUpload(this);
    upload->setResOperator(m_resOperator);
    // On failure the uploader is neither listed nor connected yet, so it can be deleted directly,
    // and the caller reports the failure.
    if (!upload->save(m_recorder)) {
        delete upload;
        return false;
    }
    qInfo() << "InteractQuestionWidget::uploadWavFile" << upload->wavPath();
    // Listed so that dropRecording and closeEvent can reach it while it runs.
    m_uploads.append(upload);
    // The score is captured by value because it is needed after this method has returned. The
    // connection is made before upload() so that an early finish is not missed.
    connect(upload, &RecordingUpload::sigUploadFinished, this,
            [this, upload, voiceData](bool ok, const QString &url) { uploadFinished(upload, ok, url, voiceData); });
    // Must precede upload(): if that finished at once, sendWebMsg would set 0 and a later
    // assignment would leave the state stuck at 2.
    m_recordState = 2;
    upload->upload();
    return true;
}

void InteractQuestionWidget::uploadFinished(RecordingUpload *upload, bool ok, const QString &url,
                                            const QJsonObject &voiceData)
{
    qInfo() << "InteractQuestionWidget::slotUploadFinished" << ok;
    // Taken off the list first, so dropRecording cannot delete it a second time.
    m_uploads.removeOne(upload);
    // Deferred because this runs inside the uploader's own signal; deleting it here would destroy
    // the sender while it is still emitting.
    upload->deleteLater();
    if (ok) {
        m_uploadedUrl = url;
        sendWebMsg(true, QString(), m_uploadedUrl, voiceData);
    } else {
        // Without an uploaded file the score is dropped too: the page gets a failure, not voice
        // data without an address.
        sendFailure(QStringLiteral("录音失败"));
    }
}

void InteractQuestionWidget::dropRecording()
{
    // Cancelled, the recorder's evaluation (also one still scored after a
    // close) sends no result any more.
    if (m_recorder)
        m_recorder->realTimeStop(true);
    // The list is copied and emptied before anything is deleted, so it never holds a dangling
    // pointer; the copy also keeps the count for the log.
    const QList<RecordingUpload *> uploads = m_uploads;
    m_uploads.clear();
    for (RecordingUpload *upload : uploads) {
        // Cut off first, so a finish signal sent while the upload is being stopped cannot reach
        // uploadFinished and the page.
        disconnect(upload, nullptr, this, nullptr);
        // Stops the upload and removes its file.
        delete upload;
    }
    if (m_recordState != 0 || !uploads.isEmpty())
        qInfo() << "InteractQuestionWidget::dropRecording" << m_recordState << uploads.size();
    m_recordState = 0;
}

void InteractQuestionWidget::sltRecordError(int type, QString error)
{
    qInfo() << "InteractQuestionWidget::sltRecordError" << type << error;
    // Only a recording under way fails here: a refused start is answered
    // by startRecord itself, once.
    if (m_recordState != 1)
        return;
    // This also sets the state back to 0, so a second error from the same recording is logged but
    // not sent.
    sendFailure(QStringLiteral("录音失败"));
}

// The single way a recording's outcome reaches the page, as "getRecord". Success carries errno 0,
// the address and the score; failure carries errno 1 and a text.
void InteractQuestionWidget::sendWebMsg(bool ok, const QString &errmsg, const QString &recordUrl,
                                        const QJsonObject &voiceData)
{
    qInfo() << "InteractQuestionWidget::sendWebMsg" << ok << errmsg << loggedUrl(recordUrl);
    // Any outcome ends the recording, so the state is reset before the page hears of it and may
    // ask for the next one.
    m_recordState = 0;
    const QJsonObject data{{QStringLiteral("recordUrl"), recordUrl},
                           {QStringLiteral("voiceData"), voiceData},
                           {QStringLiteral("errno"), ok ? 0 : 1},
                           {QStringLiteral("errmsg"), errmsg}};
    invokeWebMethod(NativeDataMessage::make(QStringLiteral("getRecord"), data));
}

// Wraps both kinds of page error in one event; the exercise's log id as "messageId" ties it to the
// question shown at that time.
void InteractQuestionWidget::addPageErrorDot(const QJsonObject &extraValue)
{
    emit sigAddDot_Y(QJsonObject{{QStringLiteral("eventId"), QStringLiteral("interactiveFEJSOrResourceError")},
                                 {QStringLiteral("eventName"), QStringLiteral("H5内部报错")},
                                 {QStringLiteral("eventLevel"), QStringLiteral("error")},
                                 {QStringLiteral("eventType"), QStringLiteral("interactiveTraceLog")},
                                 {QStringLiteral("messageId"), m_exerciseLogId},
                                 {QStringLiteral("extraValue"), extraValue}});
}

void InteractQuestionWidget::slotOnConsoleMessage(int level, const QString &message, const QString &source, int line)
{
    if (level != kConsoleErrorLevel)
        return;
    // The page's own text goes to the event (cut), not to the log; a
    // repeat goes nowhere.
    QJsonObject event;
    if (!m_errorEvents.consoleError(message, source, line, &event))
        return;
    qInfo() << "InteractQuestionWidget::slotOnConsoleMessage" << level << loggedUrl(source) << line;
    addPageErrorDot(event);
}

void InteractQuestionWidget::slotOnResourceLoadComplete(int requestStatus, QString requestUrl, qint64 length)
{
    // Other statuses are not failures and are left out of both log and event.
    if (requestStatus != kResourceFailedStatus)
        return;
    QJsonObject event;
    if (!m_errorEvents.resourceError(requestUrl, length, &event))
        return;
    qInfo() << "InteractQuestionWidget::slotOnResourceLoadComplete" << requestStatus << loggedUrl(requestUrl) << length;
    addPageErrorDot(event);
}

// Gentler than dropRecording: closing ends a running recording with false, so its score is kept,
// where dropRecording cancels it.
void InteractQuestionWidget::closeEvent(QCloseEvent *event)
{
    qInfo() << "InteractQuestionWidget::closeEvent" << m_recordState;
    if (m_recorder) {
        // A recording is still scored; its result goes to the (hidden) page.
        if (m_recordState == 1)
            m_recorder->realTimeStop(false);
        else if (m_recordState == 2)
            for (RecordingUpload *upload : qAsConst(m_uploads))
                upload->stopUpload();
    }
    // Cleared even though a score may still be due; when it comes, uploadWavFile sets 2 again and
    // the upload goes on as usual.
    m_recordState = 0;
    ABaseWebWidget::closeEvent(event);
}
