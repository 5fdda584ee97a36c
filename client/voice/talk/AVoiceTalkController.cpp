#include "voice/talk/AVoiceTalkController.h"

#include "voice/talk/VoiceTalkRequests.h"
#include "voice/talk/VoiceTalkSaves.h"

#include "recording/ReadingParams.h"
#include "recording/RecordingUpload.h"
#include "recording/VoiceRecorderSettings.h"

#include <calyx/CSDKManager.h>
#include "interactions/LessonGold.h"
#include <common/AppPropertyKeys.h>
#include <common/JsonText.h>
#include <common/WholeNumber.h>
#include <common/LogMask.h>
#include <kwonetwork/IKWOResOperator.h>
#include <kwonetwork/KWONetworkCenter.h>
#include <phonex/Phonex.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTimer>

#include <limits>

namespace {
constexpr int kMarkIdle = 0;
constexpr int kMarkRunning = 2;
constexpr int kMarkUploading = 3;
constexpr quint32 kMaxBeginSil = 5000;
constexpr quint32 kRightMargin = 3000;
constexpr int kFirstLineDelayMs = 200;

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(kwo::LogMask::mask(object)).toJson(QJsonDocument::Compact));
}

// Ids come as numbers or as text.
QString idText(const QJsonValue &value)
{
    return kwo::JsonText::of(value);
}

// The highest score of a line.
constexpr int kMaxScore = 100;

// A score of a line as text: empty when it is no whole number in 0..100.
QString scoreText(const QJsonValue &value)
{
    const std::optional<qint64> score = kwo::WholeNumber::of(value, 0, kMaxScore);
    return score ? QString::number(*score) : QString();
}

// A role code or another small number of a reply or a message: 0 when it
// is no whole number within the int range.
int smallNumber(const QJsonValue &value)
{
    return int(
        kwo::WholeNumber::of(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()).value_or(0));
}

// The highest voice-talk message kind.
constexpr int kMaxTypeCode = 6;

// A pairing names its players in arrays; one that does not is malformed.
bool isWellFormedPairing(const QJsonObject &data)
{
    for (const char *key : {"players", "opponentPlayers"}) {
        const QJsonValue value = data.value(QLatin1String(key));
        if (!value.isUndefined() && !value.isArray())
            return false;
    }
    return true;
}

QAudioFormat pcmFormat(int sampleRate, int channels)
{
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(channels);
    format.setSampleSize(16);
    format.setSampleType(QAudioFormat::SignedInt);
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setCodec(QStringLiteral("audio/pcm"));
    return format;
}

CSDKManager *bridge()
{
    return CSDKManager::GetSDKManagerInst();
}

} // namespace

AVoiceTalkController::AVoiceTalkController(QObject *parent)
    : QObject(parent)
{
    m_firstLineTimer = new QTimer(this);
    m_firstLineTimer->setSingleShot(true);
    m_firstLineTimer->setInterval(kFirstLineDelayMs);
    connect(m_firstLineTimer, &QTimer::timeout, this, &AVoiceTalkController::updateTopicIndex);
    initRecorder();
}

AVoiceTalkController::~AVoiceTalkController()
{
    qDebug() << "AVoiceTalkController::~AVoiceTalkController";
    if (!m_recorder)
        return;
    if (m_markState == kMarkRunning || m_awaitingScore)
        m_recorder->realTimeStop(true);
    m_markState = kMarkIdle;
    m_recorder->unInit();
}

void AVoiceTalkController::initRecorder()
{
    // The centre is asked without a parent: no controller may become the
    // owner of the program-wide centre (it would take it along when it goes).
    IKWONetworkCenter *centre = KWONetworkCenter::getInstance();
    m_httpOperator = centre->getIKWOHttpOperator();
    m_resOperator = centre->getIKWOResOperator();
    m_http = new KWORequestsUnderWay(m_httpOperator, this);
    connect(m_http, &KWORequestsUnderWay::answered, this, &AVoiceTalkController::slotAnswered);
    connect(m_http, &KWORequestsUnderWay::failed, this, &AVoiceTalkController::slotFailed);
    m_saves = new VoiceTalkSaves(this);
    m_saves->setOperator(m_httpOperator);
    connect(m_saves, &VoiceTalkSaves::saved, this, &AVoiceTalkController::onAnswerSaved);
    connect(m_saves, &VoiceTalkSaves::refused, this, &AVoiceTalkController::onSaveRefused);

    m_recorder = new Phonex(this);
    connect(m_recorder, &Phonex::sgnlMarkResult, this, &AVoiceTalkController::slotMarkResult);
    connect(m_recorder, &Phonex::sgnlRecordError, this, &AVoiceTalkController::slotRecordError);
    const Phonex::Config config = VoiceRecorderSettings::config(isSsoundTsetMode(), kMaxBeginSil, kRightMargin);
    const bool made = m_recorder->init(config);
    qDebug() << "AVoiceTalkController::initRecorder"
             << "engine:" << made << "test mode:" << config.testMode;
    m_recorder->updateAuthInfo(VoiceRecorderSettings::authInfo());
    m_feedFormat = pcmFormat(48000, 1);
    m_recorder->setAudioFormat(m_feedFormat);
}

bool AVoiceTalkController::isSsoundTsetMode()
{
    return VoiceRecorderSettings::testMode();
}

void AVoiceTalkController::setLocalRecordMode(bool localRecordMode)
{
    m_localRecordMode = localRecordMode;
}

void AVoiceTalkController::initSDK(bool isStart)
{
    qDebug() << "AVoiceTalkController::initSDK" << isStart;
    CSDKManager *sdk = bridge();
    if (isStart) {
        // Unique: a talk started again without clearData is handled once.
        const auto unique = Qt::UniqueConnection;
        connect(sdk, &CSDKManager::sigReceiveAudioData, this, &AVoiceTalkController::slotReceiveAudioData, unique);
        connect(sdk, &CSDKManager::sigTempGroupRemoteAudioStateChanged, this,
                &AVoiceTalkController::slotTempGroupAutoStateChanged, unique);
        connect(sdk, &CSDKManager::sigUserLogout, this, &AVoiceTalkController::slotUserLogout, unique);
        connect(sdk, &CSDKManager::sigOnJoinTempGroup, this, &AVoiceTalkController::slotOnJoinTepmGroup, unique);
        connect(sdk, &CSDKManager::sigLiveTempGroupInitialized, this, &AVoiceTalkController::slotOnTempGroupInit,
                unique);
        connect(sdk, &CSDKManager::sigTempUserOffline, this, &AVoiceTalkController::slotUserOffline, unique);
        return;
    }
    disconnect(sdk, &CSDKManager::sigReceiveAudioData, this, &AVoiceTalkController::slotReceiveAudioData);
    disconnect(sdk, &CSDKManager::sigTempGroupRemoteAudioStateChanged, this,
               &AVoiceTalkController::slotTempGroupAutoStateChanged);
    disconnect(sdk, &CSDKManager::sigUserLogout, this, &AVoiceTalkController::slotUserLogout);
    disconnect(sdk, &CSDKManager::sigOnJoinTempGroup, this, &AVoiceTalkController::slotOnJoinTepmGroup);
    disconnect(sdk, &CSDKManager::sigLiveTempGroupInitialized, this, &AVoiceTalkController::slotOnTempGroupInit);
    disconnect(sdk, &CSDKManager::sigTempUserOffline, this, &AVoiceTalkController::slotUserOffline);
    m_topicRequestId = -1;
}

void AVoiceTalkController::setHttpOperator(IKWOHttpOperator *httpOperator)
{
    m_httpOperator = httpOperator;
    m_http->setOperator(httpOperator);
    m_saves->setOperator(httpOperator);
}

void AVoiceTalkController::getVoiceTalkTopic(const QJsonObject &exercise)
{
    qDebug() << "AVoiceTalkController::getVoiceTalkTopic" << compact(exercise);
    initSDK(true);
    m_exerciseData = exercise;
    const QJsonObject body = VoiceTalkRequests::topicDetail(exercise, m_localRecordMode);
    qDebug() << "AVoiceTalkController::getVoiceTalkTopic" << compact(body);
    // A talk started again without clearData takes the answer of its own
    // request only.
    m_topicRequestId = m_http->post(body, QString::fromLatin1(VoiceTalkRequests::kTopicDetailPath));
}

QJsonArray AVoiceTalkController::topicList() const
{
    return m_topicData.value(QStringLiteral("topicList")).toArray();
}

void AVoiceTalkController::onTopicDetail(const QJsonObject &reply)
{
    if (!reply.value(QStringLiteral("success")).toBool()) {
        emit signalExitVoiceTalk(true);
        return;
    }
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    m_topicData.insert(QStringLiteral("topicList"), data.value(QStringLiteral("voiceTopicOptions")).toArray());
    if (m_localRecordMode) {
        m_single = true;
        const int role = smallNumber(data.value(QStringLiteral("roleCode")));
        const QJsonObject me{{"playerAvatarUrl", qApp->property(kwo::appkey::StudentAvatar).toString()},
                             {"playerName", qApp->property(kwo::appkey::StudentShowName).toString()},
                             {"playerId", qApp->property(kwo::appkey::QvzStudentId).toString()},
                             {"playerRole", role}};
        m_topicData.insert(QStringLiteral("playInfo"), QJsonObject{{"single", true}, {"players", QJsonArray{me}}});
        m_myRole = role;
    }
    m_coreType = ReadingParams::coreType(data.value(QStringLiteral("topicSubType")).toVariant());
    checkTopicData();
}

void AVoiceTalkController::checkTopicData()
{
    if (!m_topicData.contains(QStringLiteral("topicList")))
        return;
    if (m_localRecordMode) {
        qDebug() << "AVoiceTalkController::checkTopicData"
                 << "topicData is ok";
        emit signalRecVoiceTalkTopic(m_topicData);
        m_firstLineTimer->start();
        return;
    }
    if (!m_topicData.contains(QStringLiteral("playInfo")))
        return;
    qDebug() << "AVoiceTalkController::checkTopicData"
             << "topicData is ok";
    emit signalRecVoiceTalkTopic(m_topicData);
    initSDKEngine();
}

void AVoiceTalkController::initSDKEngine()
{
    const QString channelId = idText(
        m_topicData.value(QStringLiteral("playInfo")).toObject().value(QStringLiteral("liveId")));
    const int parentRoomId = qApp->property(kwo::appkey::ParentRoomId).toString().toInt(nullptr, 10);
    qDebug() << "AVoiceTalkController::initSDKEngine"
             << "strChannelId ===" << channelId << "  parentRoomId ===" << parentRoomId;
    bridge()->initTempLiveEngine(parentRoomId, channelId);
}

void AVoiceTalkController::receiveSignalMsg(const QJsonObject &data)
{
    qDebug() << "AVoiceTalkController::receiveSignalMsg" << compact(data);
    // A message while no talk runs (the talk closed itself, or the student
    // closed it) belongs to no talk: it neither settles an empty talk nor
    // pairs the next one.
    if (m_exerciseData.isEmpty()) {
        qDebug() << "AVoiceTalkController::receiveSignalMsg"
                 << "no talk runs: ignored";
        return;
    }
    // A kind with a fraction (4.6) is no kind: it neither moves nor settles.
    const int typeCode = int(kwo::WholeNumber::of(data.value(QStringLiteral("typeCode")), 1, kMaxTypeCode).value_or(0));
    const QString me = qApp->property(kwo::appkey::QvzStudentId).toString();
    switch (typeCode) {
    case 1: {
        // The talk is paired once: a pairing again (repeated, or malformed)
        // would set the talk up anew and move it on by a line.
        if (!isWellFormedPairing(data) || m_topicData.contains(QStringLiteral("playInfo"))) {
            qDebug() << "AVoiceTalkController::receiveSignalMsg"
                     << "pairing malformed or repeated: ignored";
            break;
        }
        m_topicData.insert(QStringLiteral("playInfo"), data);
        m_single = data.value(QStringLiteral("single")).toVariant().toBool();
        m_opponentId.clear();
        const QJsonArray players = data.value(QStringLiteral("players")).toArray();
        const QJsonArray opponents = data.value(QStringLiteral("opponentPlayers")).toArray();
        if (m_single) {
            if (!players.isEmpty())
                m_myRole = smallNumber(players.first().toObject().value(QStringLiteral("playerRole")));
        } else if (!opponents.isEmpty()) {
            const QJsonObject p = opponents.first().toObject();
            const int role = smallNumber(p.value(QStringLiteral("playerRole")));
            if (idText(p.value(QStringLiteral("playerId"))) == me) {
                m_myRole = role;
                if (!players.isEmpty()) {
                    const QString q = idText(players.first().toObject().value(QStringLiteral("playerId")));
                    if (q != me)
                        m_opponentId = q;
                }
            } else {
                m_opponentId = idText(p.value(QStringLiteral("playerId")));
                m_myRole = role == 1 ? 2 : 1;
            }
        }
        checkTopicData();
        if (m_single)
            emit sigErrorMsg(QStringLiteral("暂无对手"));
        break;
    }
    case 2: {
        const std::optional<qint64> score = kwo::WholeNumber::of(data.value(QStringLiteral("score")), 0, kMaxScore);
        if (!score) {
            qDebug() << "AVoiceTalkController::receiveSignalMsg"
                     << "partner's score out of range: ignored";
            break;
        }
        emit signalRecSource(QString::number(*score), idText(data.value(QStringLiteral("sentenceId"))));
        break;
    }
    case 3:
        if (idText(data.value(QStringLiteral("opponentQvzStudentId"))) == m_opponentId)
            partnerLeft(false);
        break;
    case 4:
    case 6: {
        const QJsonArray list = topicList();
        // "sort" counts the lines from 1.
        const std::optional<qint64> sort = kwo::WholeNumber::of(data.value(QStringLiteral("sort")), 1, list.size());
        if (!sort) {
            qDebug() << "AVoiceTalkController::receiveSignalMsg"
                     << "sort outside the lines: ignored";
            break;
        }
        const int index = int(*sort) - 1;
        if (m_currentIndex < index) {
            m_currentItem = list.at(index).toObject();
            m_currentIndex = index;
            QVariantMap change = data.toVariantMap();
            change.insert(QStringLiteral("index"), index);
            emit sigTalkItemChanged(change);
        }
        break;
    }
    case 5:
        saveTopic(true, QString(), true);
        break;
    default:
        break;
    }
}

void AVoiceTalkController::slotOnTempGroupInit(int result)
{
    qDebug() << "AVoiceTalkController::slotOnTempGroupInit" << result;
    if (result != 0) {
        emit signalExitVoiceTalk(true);
        return;
    }
    bridge()->JoinTempGroup();
}

void AVoiceTalkController::slotOnJoinTepmGroup(int result)
{
    qDebug() << "AVoiceTalkController::slotOnJoinTepmGroup" << result;
    if (result != 0) {
        emit signalExitVoiceTalk(true);
        return;
    }
    CSDKManager *sdk = bridge();
    sdk->StartTempGroupPreview();
    sdk->StartPushInTempGroup();
    sdk->EnableLocalAudio(true);
    sdk->MuteTempLocalVideoStream(true);
    sdk->MuteTempLocalAudioStream(true);
    updateTopicIndex();
}

void AVoiceTalkController::updateTopicIndex()
{
    const QJsonArray list = topicList();
    int i = m_currentIndex + 1;
    if (m_single) {
        while (i < list.size() && smallNumber(list.at(i).toObject().value(QStringLiteral("roleCode"))) != m_myRole)
            ++i;
    }
    if (i < 0 || i >= list.size()) {
        qDebug() << "AVoiceTalkController::updateTopicIndex"
                 << "no further sentence after" << m_currentIndex;
        return;
    }
    m_currentItem = list.at(i).toObject();
    m_currentIndex = i;
    const QString sentenceId = idText(m_currentItem.value(QStringLiteral("id")));
    qDebug() << "AVoiceTalkController::updateTopicIndex" << i << sentenceId;
    emit sigTalkItemChanged({{"sentenceId", sentenceId}, {"index", i}});
}

void AVoiceTalkController::startMark(const QJsonObject &item, bool isTalkEnd)
{
    qDebug() << "AVoiceTalkController::startMark" << compact(item) << isTalkEnd;
    m_isTalkEnd = isTalkEnd;
    const CDeviceState state = bridge()->GetDeviceState();
    qDebug() << "AVoiceTalkController::startMark"
             << "state.enableAudio  ==" << state.enableAudio;
    if (state.enableMic != 1) {
        emit sigErrorMsg(QStringLiteral("没有麦克风，录音失败！"));
        saveFailedStart();
        return;
    }
    Phonex::Params params;
    params.coreType = m_coreType;
    // Seconds from the server, bounded before they become milliseconds.
    params.duration = ReadingParams::durationMs(item.value(QStringLiteral("followTime")).toVariant());
    params.refText = item.value(QStringLiteral("textContent")).toString();
    params.enableCompareAudio = false;
    params.stdAudioUrl.clear();
    params.vadEnable = false;
    // What the recorder reports while it starts belongs to this start: the
    // answer below reports it once, for the current line.
    m_startingMark = true;
    m_startRefused = false;
    // A refusal that the recorder reports inside the call (it starts the
    // microphone and the engine at once when it records the microphone
    // itself) is the start's answer too.
    const bool started = m_recorder->realTimeMark(params, !m_localRecordMode) && !m_startRefused;
    m_startingMark = false;
    if (!started) {
        emit sigErrorMsg(QStringLiteral("启动测试失败"));
        saveFailedStart();
        return;
    }
    m_markState = kMarkRunning;
    // The score of this reading is saved for this line, whatever line is
    // current by the time it comes.
    m_markSentenceId = idText(m_currentItem.value(QStringLiteral("id")));
    m_markTalkEnd = isTalkEnd;
    if (!m_localRecordMode)
        bridge()->MuteTempLocalAudioStream(false);
}

void AVoiceTalkController::slotReceiveAudioData(QString uid, uchar *ptr, uint sampleRate, uint channel, uint timestamp,
                                                uint length)
{
    Q_UNUSED(timestamp)
    // Only the student's own frames; an empty or malformed frame is dropped.
    if (!uid.isEmpty() || !ptr || length == 0 || channel == 0 || sampleRate == 0
        || length > uint(std::numeric_limits<int>::max()))
        return;
    const QAudioFormat format = pcmFormat(int(sampleRate), int(channel));
    if (format != m_feedFormat) {
        m_feedFormat = format;
        m_recorder->setAudioFormat(format);
    }
    m_recorder->feedSoundData(reinterpret_cast<const char *>(ptr), int(length));
}

void AVoiceTalkController::stopMark(bool isTalkEnd, const QJsonObject &item)
{
    qDebug() << "AVoiceTalkController::stopMark" << isTalkEnd << compact(item);
    m_isTalkEnd = isTalkEnd;
    if (!m_recorder) {
        qDebug() << "AVoiceTalkController::stopMark"
                 << "error: engine is null.";
        return;
    }
    if (m_markState == kMarkRunning) {
        m_recorder->realTimeStop(false);
        m_awaitingScore = true;
        m_markTalkEnd = isTalkEnd;
        if (!m_localRecordMode)
            bridge()->MuteTempLocalAudioStream(true);
    } else if (!m_failedStartLine.isEmpty()
               && m_failedStartLine
                      == idText(
                          (item.contains(QStringLiteral("id")) ? item : m_currentItem).value(QStringLiteral("id")))) {
        // The line whose start failed is saved already.
        qDebug() << "AVoiceTalkController::stopMark"
                 << "the line's failed start saved it already";
    } else {
        emptySave();
    }
    m_failedStartLine.clear();
    m_markState = kMarkIdle;
}

void AVoiceTalkController::slotMarkResult(bool ok, QString errstr, QString message)
{
    qDebug() << "AVoiceTalkController::slotMarkResult" << ok << errstr;
    if (m_startingMark) {
        m_startRefused = m_startRefused || !ok;
        return;
    }
    m_awaitingScore = false;
    // A score that comes after its talk ended belongs to no turn.
    if (m_exerciseData.isEmpty())
        return;
    if (!ok) {
        // Also a refusal that came after the warrant: the reading is over.
        const bool reading = m_markState == kMarkRunning;
        if (reading)
            m_markState = kMarkIdle;
        emit sigErrorMsg(QStringLiteral("评测结果异常"));
        m_failedStartLine = m_markSentenceId;
        emptySave(m_markSentenceId, m_markTalkEnd);
        // The student may still be reading it: the page ends the reading.
        if (reading)
            emit signalReadingFailed(m_markSentenceId);
        return;
    }
    m_voiceData = QJsonDocument::fromJson(message.toUtf8()).object();
    uploadWavFile();
}

void AVoiceTalkController::uploadWavFile()
{
    auto *upload = new RecordingUpload(this);
    upload->setResOperator(m_resOperator);
    if (!upload->save(m_recorder)) {
        qDebug() << "AVoiceTalkController::uploadWavFile"
                 << "error: save wav file filed.";
        delete upload;
        emit sigErrorMsg(QStringLiteral("录音保存失败"));
        emptySave(m_markSentenceId, m_markTalkEnd);
        return;
    }
    m_wavPath = upload->wavPath();
    qDebug() << "AVoiceTalkController::uploadWavFile" << m_wavPath;
    m_markState = kMarkUploading;
    m_uploading.insert(upload, Upload{m_markSentenceId, m_markTalkEnd, m_voiceData, m_exerciseData, m_localRecordMode,
                                      false, m_talk, false});
    connect(upload, &RecordingUpload::sigUploadFinished, this,
            [this, upload](bool ok, const QString &url) { slotUploadFinished(upload, ok, url); });
    upload->upload();
}

void AVoiceTalkController::slotUploadFinished(RecordingUpload *upload, bool bSucceed, const QString &url)
{
    // One that ran past the late-upload bound was let go already.
    if (!m_uploading.contains(upload))
        return;
    const Upload done = m_uploading.take(upload);
    upload->deleteLater();
    qDebug() << "AVoiceTalkController::slotUploadFinished" << bSucceed << upload->wavPath();
    if (done.talkOver) {
        finishLateUpload(done, bSucceed, url);
        return;
    }
    if (bSucceed) {
        m_voiceData = done.voiceData;
        m_recordUrl = url;
        saveTopic(done.isTalkEnd, done.sentenceId, false);
    } else {
        emit sigErrorMsg(QStringLiteral("录音上传失败"));
        emptySave(done.sentenceId, done.isTalkEnd);
    }
    if (upload->wavPath() == m_wavPath)
        m_markState = kMarkIdle;
}

void AVoiceTalkController::finishLateUpload(const Upload &done, bool ok, const QString &url)
{
    // The talk's window is gone: nothing is shown, and the reply is not
    // waited for. A failed upload still saves the turn, as during the talk.
    qInfo() << "AVoiceTalkController: the upload of line" << done.sentenceId << "ended after its talk, ok:" << ok;
    const QString answer = ok ? answerText(url, done.voiceData) : QString();
    const QJsonObject body = VoiceTalkRequests::answerSave(done.exerciseData, done.localRecordMode, answer,
                                                           done.isTalkEnd, false, done.sentenceId);
    m_saves->send(body, done.talk);
    if (done.settlesAfter)
        settleLate(done, answer);
}

void AVoiceTalkController::settleLate(const Upload &last, const QString &answer)
{
    qInfo() << "AVoiceTalkController: the talk ended before its settlement could follow line" << last.sentenceId
            << "- settled now";
    const QJsonObject body = VoiceTalkRequests::answerSave(last.exerciseData, last.localRecordMode, answer, true, true,
                                                           QString());
    m_saves->send(body, last.talk);
}

void AVoiceTalkController::slotRecordError(int type, QString error)
{
    qDebug() << "AVoiceTalkController::slotRecordError" << type << error;
    if (m_exerciseData.isEmpty() || m_startingMark)
        return;
    emit sigErrorMsg(error);
    // The length limit ends the recording normally: its score still comes.
    if (type != Phonex::R_Timeout)
        emptySave();
}

void AVoiceTalkController::slotVADResult(int vad_status, int sound_intensity, int sound_db)
{
    Q_UNUSED(vad_status)
    Q_UNUSED(sound_intensity)
    Q_UNUSED(sound_db)
}

void AVoiceTalkController::saveFailedStart()
{
    m_failedStartLine = idText(m_currentItem.value(QStringLiteral("id")));
    const QString failed = m_failedStartLine;
    emptySave();
    emit signalReadingFailed(failed);
}

void AVoiceTalkController::emptySave()
{
    emptySave(idText(m_currentItem.value(QStringLiteral("id"))), m_isTalkEnd);
}

void AVoiceTalkController::emptySave(const QString &sentenceId, bool isTalkEnd)
{
    m_voiceData = QJsonObject();
    m_recordUrl.clear();
    saveTopic(isTalkEnd, sentenceId, false);
}

void AVoiceTalkController::saveTopic(bool isTalkEnd, const QString &id, bool talkSettlement)
{
    qDebug() << "AVoiceTalkController::saveTopic" << isTalkEnd << id << talkSettlement;
    if (talkSettlement) {
        settle();
        return;
    }
    sendSave(isTalkEnd, id, false);
    // The settlement that waited for this line goes after it.
    if (m_settlementWaits && !lineOnTheWay()) {
        m_settlementWaits = false;
        sendSave(true, QString(), true);
    }
    if (!isTalkEnd && m_single)
        updateTopicIndex();
}

void AVoiceTalkController::settle()
{
    // A talk is settled once (the server's settlement may come again, or
    // after the last own line has settled it).
    if (m_settled) {
        qDebug() << "AVoiceTalkController::saveTopic"
                 << "talk settled already";
        return;
    }
    m_settled = true;
    // A line still being scored or uploaded is saved first: the settlement
    // follows the lines it settles and carries the last one's recording.
    if (lineOnTheWay()) {
        qInfo() << "AVoiceTalkController::saveTopic"
                << "the settlement waits for the save of the line on its way";
        m_settlementWaits = true;
        return;
    }
    sendSave(true, QString(), true);
}

bool AVoiceTalkController::lineOnTheWay() const
{
    if (m_awaitingScore)
        return true;
    for (const Upload &upload : m_uploading) {
        if (!upload.talkOver && upload.talk == m_talk)
            return true;
    }
    return false;
}

void AVoiceTalkController::sendSave(bool isTalkEnd, const QString &id, bool talkSettlement)
{
    const QString answer = answerText(m_recordUrl, m_voiceData);
    const QJsonObject body = VoiceTalkRequests::answerSave(m_exerciseData, m_localRecordMode, answer, isTalkEnd,
                                                           talkSettlement, id);
    qDebug() << "AVoiceTalkController::saveTopic" << compact(body);
    m_saves->send(body, m_talk);
}

QString AVoiceTalkController::answerText(const QString &recordUrl, const QJsonObject &voiceData)
{
    if (recordUrl.isEmpty())
        return QString();
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{"recordUrl", recordUrl}, {"voiceData", voiceData}}).toJson(QJsonDocument::Compact));
}

void AVoiceTalkController::slotAnswered(int requestId, const QString &api, const QJsonObject &jsonObj)
{
    qDebug() << "AVoiceTalkController::slotAnswered" << api << compact(jsonObj);
    if (requestId != m_topicRequestId)
        return; // a reply notice's answer, or the topic of a talk that has ended
    m_topicRequestId = -1;
    onTopicDetail(jsonObj);
}

// The topic that cannot be had ends the talk as a refused one does.
void AVoiceTalkController::slotFailed(int requestId, const QString &api, KWORequestsUnderWay::Failure why, int status)
{
    qDebug() << "AVoiceTalkController::slotFailed" << api << why << status;
    if (requestId != m_topicRequestId)
        return;
    m_topicRequestId = -1;
    emit signalExitVoiceTalk(true);
}

QList<int> AVoiceTalkController::saveRequestIds() const
{
    return m_saves->requestIds();
}

void AVoiceTalkController::setSaveResendDelayMs(int ms)
{
    m_saves->setResendDelayMs(ms);
}

void AVoiceTalkController::onAnswerSaved(quint64 talk, const QJsonObject &reply)
{
    qDebug() << "AVoiceTalkController::onAnswerSaved" << talk << compact(reply);
    // The answer of a save of an ended talk shows nothing in a later one;
    // the gold of its settlement is the student's all the same.
    const bool shown = talk == m_talk && !m_exerciseData.isEmpty();
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    if (data.contains(QStringLiteral("voiceTalkAvgScore"))) {
        if (shown)
            emit signalRecResultInfo(data);
        LessonGold::add(LessonGold::replyGain(data.value(QStringLiteral("coinsCount")).toVariant(), "coinsCount"));
        return;
    }
    if (!shown)
        return;
    const QString sentenceId = idText(data.value(QStringLiteral("sentenceId")));
    emit signalRecSource(
        scoreText(data.value(QStringLiteral("voiceScores")).toObject().value(QStringLiteral("overall"))), sentenceId);
    checkTalkEnd(sentenceId);
}

void AVoiceTalkController::onSaveRefused(quint64 talk)
{
    // Said as the cards say it, in the talk that is still on screen.
    if (talk == m_talk && !m_exerciseData.isEmpty())
        emit sigErrorMsg(QStringLiteral("提交失败"));
}

void AVoiceTalkController::checkTalkEnd(const QString &sentenceId)
{
    if (!m_single)
        return;
    const QJsonArray list = topicList();
    int found = -1;
    int role = 1;
    int lastRoleOne = -1;
    int lastOther = -1;
    for (int i = 0; i < list.size(); ++i) {
        const QJsonObject item = list.at(i).toObject();
        const int itemRole = smallNumber(item.value(QStringLiteral("roleCode")));
        if (found < 0 && idText(item.value(QStringLiteral("id"))) == sentenceId) {
            found = i;
            role = itemRole;
        }
        if (itemRole == 1)
            lastRoleOne = i;
        else
            lastOther = i;
    }
    qDebug() << "AVoiceTalkController::checkTalkEnd" << sentenceId << found << lastRoleOne << lastOther;
    if (found >= 0 && found == (role == 1 ? lastRoleOne : lastOther))
        saveTopic(true, QString(), true);
}

void AVoiceTalkController::replyNotice(bool partnerGone)
{
    const QJsonObject body = VoiceTalkRequests::replyNotice(m_exerciseData, partnerGone);
    qDebug() << "AVoiceTalkController::replyNotice" << partnerGone << compact(body);
    m_http->post(body, QString::fromLatin1(VoiceTalkRequests::kReplyNoticePath));
}

void AVoiceTalkController::partnerLeft(bool notice)
{
    m_single = true;
    if (smallNumber(m_currentItem.value(QStringLiteral("roleCode"))) != m_myRole)
        updateTopicIndex();
    if (notice)
        replyNotice(true);
}

void AVoiceTalkController::slotUserLogout(QVariant user)
{
    const CRyUser member = user.canConvert<CRyUser>() ? user.value<CRyUser>() : CRyUser();
    qDebug() << "AVoiceTalkController::slotUserLogout" << member.userId;
    if (!m_opponentId.isEmpty() && member.userId == QStringLiteral("tav_s_") + m_opponentId)
        partnerLeft(true);
}

void AVoiceTalkController::slotUserOffline(QString uid, int reason)
{
    qDebug() << "AVoiceTalkController::slotUserOffline" << uid << reason;
    partnerLeft(true);
}

void AVoiceTalkController::slotTempGroupAutoStateChanged(QString sUserId, int state)
{
    qDebug() << "AVoiceTalkController::slotTempGroupAutoStateChanged" << sUserId << state;
    if (m_opponentId.isEmpty() || !sUserId.contains(QStringLiteral("tav_s_") + m_opponentId))
        return;
    if (state == 0)
        emit signalRecOtherAudio(true);
    else if (state == 1)
        emit signalRecOtherAudio(false);
}

void AVoiceTalkController::resetTalk()
{
    ++m_talk;
    m_topicRequestId = -1;
    m_markState = kMarkIdle;
    m_currentIndex = -1;
    m_myRole = 1;
    m_single = false;
    m_coreType = 1;
    m_settlementWaits = false;
    m_topicData = QJsonObject();
    m_opponentId.clear();
    m_exerciseData = QJsonObject();
    m_recordUrl.clear();
    m_voiceData = QJsonObject();
    m_wavPath.clear();
    m_isTalkEnd = false;
    m_markSentenceId.clear();
    m_markTalkEnd = false;
    m_currentItem = QJsonObject();
    m_settled = false;
    m_failedStartLine.clear();
}

void AVoiceTalkController::clearData(bool isExit)
{
    qDebug() << "AVoiceTalkController::clearData" << isExit;
    if (isExit)
        replyNotice(false);
    // A running reading, or one whose score is still to come, is abandoned.
    if (m_markState == kMarkRunning || m_awaitingScore)
        m_recorder->realTimeStop(true);
    m_awaitingScore = false;
    // A settlement that waits for a line goes after that line's upload, for
    // this talk; without an upload (the scoring was abandoned) it goes now.
    if (m_settlementWaits) {
        m_settlementWaits = false;
        auto waitedFor = m_uploading.end();
        for (auto it = m_uploading.begin(); it != m_uploading.end(); ++it) {
            if (!it.value().talkOver && it.value().talk == m_talk)
                waitedFor = it;
        }
        if (waitedFor != m_uploading.end())
            waitedFor.value().settlesAfter = true;
        else
            sendSave(true, QString(), true);
    }
    // Uploads still under way keep their recordings and go on for a
    // bounded time: their lines are saved for this talk when they end.
    for (auto it = m_uploading.begin(); it != m_uploading.end(); ++it) {
        if (it.value().talkOver)
            continue;
        it.value().talkOver = true;
        RecordingUpload *upload = it.key();
        QTimer::singleShot(m_lateUploadMs, upload, [this, upload] {
            if (!m_uploading.contains(upload))
                return;
            const Upload lost = m_uploading.take(upload);
            qWarning() << "AVoiceTalkController: the upload of line" << lost.sentenceId << "did not end within"
                       << m_lateUploadMs << "ms after its talk; its recording is dropped";
            if (lost.settlesAfter)
                settleLate(lost, QString());
            // Stops the upload and removes the file.
            upload->deleteLater();
        });
    }
    m_firstLineTimer->stop();
    resetTalk();
    initSDK(false);
    CSDKManager *sdk = bridge();
    sdk->StopTempGroupPreview();
    sdk->StopPushInTempGroup();
    sdk->LeaveTempGroup();
}
