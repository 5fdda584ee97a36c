#include "voice/talk/AVoiceTalkController.h"

#include "voice/talk/VoiceTalkGroup.h"
#include "voice/talk/VoiceTalkReading.h"
#include "voice/talk/VoiceTalkRequests.h"
#include "voice/talk/VoiceTalkSaves.h"
#include "voice/talk/VoiceTalkSchool.h"

#include "interactions/LessonGold.h"
#include "lesson/ClassroomValues.h"

#include <common/AppPropertyKeys.h>
#include <common/JsonText.h>
#include <common/WholeNumber.h>
#include <kwonetwork/KWONetworkCenter.h>
#include <phonex/Phonex.h>

#include <QCoreApplication>
#include <QDebug>
#include <QJsonDocument>
#include <QTimer>

namespace {
constexpr int kMarkIdle = 0;
constexpr int kMarkRunning = 2;
constexpr int kMarkUploading = 3;
constexpr int kFirstLineDelayMs = 200;

// The highest score of a line.
constexpr int kMaxScore = 100;

// A score of a line as text: empty when it is no whole number in 0..100.
QString scoreText(const QJsonValue &value)
{
    const std::optional<qint64> score = kwo::WholeNumber::of(value, 0, kMaxScore);
    return score ? QString::number(*score) : QString();
}

// The highest voice-talk message kind.
constexpr int kMaxTypeCode = 6;
} // namespace

AVoiceTalkController::AVoiceTalkController(QObject *parent)
    : QObject(parent)
{
    m_firstLineTimer = new QTimer(this);
    m_firstLineTimer->setSingleShot(true);
    m_firstLineTimer->setInterval(kFirstLineDelayMs);
    connect(m_firstLineTimer, &QTimer::timeout, this, &AVoiceTalkController::updateTopicIndex);

    // The centre is asked without a parent: no controller may become the
    // owner of the program-wide centre (it would take it along when it goes).
    IKWONetworkCenter *centre = KWONetworkCenter::getInstance();
    m_school = new VoiceTalkSchool(this);
    connect(m_school, &VoiceTalkSchool::topicAnswered, this, &AVoiceTalkController::onTopicDetail);
    // The topic that cannot be had ends the talk as a refused one does.
    connect(m_school, &VoiceTalkSchool::topicFailed, this, [this] { emit signalExitVoiceTalk(true); });
    m_saves = new VoiceTalkSaves(this);
    connect(m_saves, &VoiceTalkSaves::saved, this, &AVoiceTalkController::onAnswerSaved);
    connect(m_saves, &VoiceTalkSaves::refused, this, &AVoiceTalkController::onSaveRefused);
    m_uploads = new VoiceTalkUploads(m_saves, this);
    m_uploads->setResOperator(centre->getIKWOResOperator());
    connect(m_uploads, &VoiceTalkUploads::started, this,
            [this](const VoiceTalkUploads::Line &line, const QString &wavPath) {
                // An earlier line's upload leaves the reading under way alone.
                if (line.reading != m_readingCount)
                    return;
                m_wavPath = wavPath;
                m_markState = kMarkUploading;
            });
    connect(m_uploads, &VoiceTalkUploads::finished, this, &AVoiceTalkController::onUploadFinished);

    m_reading = new VoiceTalkReading(this);
    connect(m_reading, &VoiceTalkReading::result, this, &AVoiceTalkController::onReadingResult);
    connect(m_reading, &VoiceTalkReading::recordError, this, &AVoiceTalkController::onRecordError);
    m_group = new VoiceTalkGroup(this);
    connect(m_group, &VoiceTalkGroup::audioData, m_reading, &VoiceTalkReading::feed);
    connect(m_group, &VoiceTalkGroup::failed, this, [this] { emit signalExitVoiceTalk(true); });
    connect(m_group, &VoiceTalkGroup::joined, this, &AVoiceTalkController::updateTopicIndex);
    connect(m_group, &VoiceTalkGroup::partnerAudio, this, &AVoiceTalkController::signalRecOtherAudio);
    connect(m_group, &VoiceTalkGroup::partnerGone, this, [this] { partnerLeft(true); });
}

AVoiceTalkController::~AVoiceTalkController()
{
    qDebug() << "AVoiceTalkController::~AVoiceTalkController";
    // The recorder ends first, before the parts that go with this object.
    m_reading->end(m_markState == kMarkRunning);
    m_markState = kMarkIdle;
}

void AVoiceTalkController::setLocalRecordMode(bool localRecordMode)
{
    m_localRecordMode = localRecordMode;
}

void AVoiceTalkController::setHttpOperator(IKWOHttpOperator *httpOperator)
{
    m_school->setOperator(httpOperator);
    m_saves->setOperator(httpOperator);
}

void AVoiceTalkController::setLateUploadMs(int ms)
{
    m_uploads->setLateUploadMs(ms);
}

int AVoiceTalkController::uploadsUnderWay() const
{
    return m_uploads->underWay();
}

Phonex *AVoiceTalkController::recorder() const
{
    return m_reading->recorder();
}

QList<int> AVoiceTalkController::saveRequestIds() const
{
    return m_saves->requestIds();
}

void AVoiceTalkController::setSaveResendDelayMs(int ms)
{
    m_saves->setResendDelayMs(ms);
}

void AVoiceTalkController::getVoiceTalkTopic(const QJsonObject &exercise)
{
    qDebug() << "AVoiceTalkController::getVoiceTalkTopic" << classroom::masked(exercise);
    m_group->listen(true);
    m_exerciseData = exercise;
    // A talk started again without clearData takes the answer of its own
    // request only.
    m_school->askTopic(exercise, m_localRecordMode);
}

void AVoiceTalkController::onTopicDetail(const QJsonObject &reply)
{
    if (!reply.value(QStringLiteral("success")).toBool()) {
        emit signalExitVoiceTalk(true);
        return;
    }
    m_turns.setTopic(reply.value(QStringLiteral("data")).toObject(), m_localRecordMode);
    checkTopicData();
}

void AVoiceTalkController::checkTopicData()
{
    if (!m_turns.hasLines())
        return;
    if (m_localRecordMode) {
        qDebug() << "AVoiceTalkController::checkTopicData"
                 << "topicData is ok";
        emit signalRecVoiceTalkTopic(m_turns.topicData());
        m_firstLineTimer->start();
        return;
    }
    if (!m_turns.isPaired())
        return;
    qDebug() << "AVoiceTalkController::checkTopicData"
             << "topicData is ok";
    emit signalRecVoiceTalkTopic(m_turns.topicData());
    m_group->open(m_turns.channelId());
}

void AVoiceTalkController::updateTopicIndex()
{
    if (const std::optional<QVariantMap> change = m_turns.next())
        emit sigTalkItemChanged(*change);
}

void AVoiceTalkController::receiveSignalMsg(const QJsonObject &data)
{
    qDebug() << "AVoiceTalkController::receiveSignalMsg" << classroom::masked(data);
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
    switch (typeCode) {
    case 1:
        if (!m_turns.pair(data, qApp->property(kwo::appkey::QvzStudentId).toString()))
            break;
        m_group->setPartner(m_turns.opponentId());
        checkTopicData();
        if (m_turns.isSingle())
            emit sigErrorMsg(QStringLiteral("暂无对手"));
        break;
    case 2: {
        const std::optional<qint64> score = kwo::WholeNumber::of(data.value(QStringLiteral("score")), 0, kMaxScore);
        if (!score) {
            qDebug() << "AVoiceTalkController::receiveSignalMsg"
                     << "partner's score out of range: ignored";
            break;
        }
        emit signalRecSource(QString::number(*score), kwo::JsonText::of(data.value(QStringLiteral("sentenceId"))));
        break;
    }
    case 3:
        if (kwo::JsonText::of(data.value(QStringLiteral("opponentQvzStudentId"))) == m_turns.opponentId())
            partnerLeft(false);
        break;
    case 4:
    case 6:
        if (const std::optional<QVariantMap> change = m_turns.moveTo(data))
            emit sigTalkItemChanged(*change);
        break;
    case 5:
        saveTopic(true, QString(), true);
        break;
    default:
        break;
    }
}

void AVoiceTalkController::startMark(const QJsonObject &item, bool isTalkEnd)
{
    qDebug() << "AVoiceTalkController::startMark" << classroom::masked(item) << isTalkEnd;
    m_isTalkEnd = isTalkEnd;
    if (!VoiceTalkReading::microphonePresent()) {
        emit sigErrorMsg(QStringLiteral("没有麦克风，录音失败！"));
        saveFailedStart();
        return;
    }
    if (!m_reading->start(item, m_turns.coreType(), m_localRecordMode)) {
        emit sigErrorMsg(QStringLiteral("启动测试失败"));
        saveFailedStart();
        return;
    }
    m_markState = kMarkRunning;
    ++m_readingCount;
    // The score of this reading is saved for this line, whatever line is
    // current by the time it comes.
    m_markSentenceId = m_turns.currentId();
    m_markTalkEnd = isTalkEnd;
    if (!m_localRecordMode)
        m_group->muteOwnAudio(false);
}

void AVoiceTalkController::stopMark(bool isTalkEnd, const QJsonObject &item)
{
    qDebug() << "AVoiceTalkController::stopMark" << isTalkEnd << classroom::masked(item);
    m_isTalkEnd = isTalkEnd;
    if (m_markState == kMarkRunning) {
        m_reading->finish();
        m_markTalkEnd = isTalkEnd;
        if (!m_localRecordMode)
            m_group->muteOwnAudio(true);
    } else if (!m_failedStartLine.isEmpty()
               && m_failedStartLine
                      == kwo::JsonText::of((item.contains(QStringLiteral("id")) ? item : m_turns.currentLine())
                                               .value(QStringLiteral("id")))) {
        // The line whose start failed is saved already.
        qDebug() << "AVoiceTalkController::stopMark"
                 << "the line's failed start saved it already";
    } else {
        emptySave();
    }
    m_failedStartLine.clear();
    m_markState = kMarkIdle;
}

void AVoiceTalkController::onReadingResult(bool ok, const QString &message)
{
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
    const VoiceTalkUploads::Line line{m_markSentenceId,  m_markTalkEnd, m_voiceData,   m_exerciseData,
                                      m_localRecordMode, m_talk,        m_readingCount};
    if (!m_uploads->upload(m_reading->recorder(), line)) {
        emit sigErrorMsg(QStringLiteral("录音保存失败"));
        emptySave(m_markSentenceId, m_markTalkEnd);
    }
}

void AVoiceTalkController::onRecordError(int type, const QString &error)
{
    if (m_exerciseData.isEmpty())
        return;
    emit sigErrorMsg(error);
    // The length limit ends the recording normally: its score still comes.
    if (type != Phonex::R_Timeout)
        emptySave();
}

void AVoiceTalkController::onUploadFinished(const VoiceTalkUploads::Line &line, bool ok, const QString &url)
{
    if (ok) {
        m_voiceData = line.voiceData;
        m_recordUrl = url;
        saveTopic(line.isTalkEnd, line.sentenceId, false);
    } else {
        emit sigErrorMsg(QStringLiteral("录音上传失败"));
        emptySave(line.sentenceId, line.isTalkEnd);
    }
    // The end of an earlier line's upload leaves the reading under way alone.
    if (line.reading == m_readingCount)
        m_markState = kMarkIdle;
}

void AVoiceTalkController::saveFailedStart()
{
    m_failedStartLine = m_turns.currentId();
    const QString failed = m_failedStartLine;
    emptySave();
    emit signalReadingFailed(failed);
}

void AVoiceTalkController::emptySave()
{
    emptySave(m_turns.currentId(), m_isTalkEnd);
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
    if (!isTalkEnd && m_turns.isSingle())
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
    return m_reading->awaitingScore() || m_uploads->lineOnTheWay(m_talk);
}

void AVoiceTalkController::sendSave(bool isTalkEnd, const QString &id, bool talkSettlement)
{
    const QString answer = VoiceTalkRequests::answerText(m_recordUrl, m_voiceData);
    const QJsonObject body = VoiceTalkRequests::answerSave(m_exerciseData, m_localRecordMode, answer, isTalkEnd,
                                                           talkSettlement, id);
    qDebug() << "AVoiceTalkController::saveTopic" << classroom::masked(body);
    m_saves->send(body, m_talk);
}

void AVoiceTalkController::onAnswerSaved(quint64 talk, const QJsonObject &reply)
{
    qDebug() << "AVoiceTalkController::onAnswerSaved" << talk << classroom::masked(reply);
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
    const QString sentenceId = kwo::JsonText::of(data.value(QStringLiteral("sentenceId")));
    emit signalRecSource(
        scoreText(data.value(QStringLiteral("voiceScores")).toObject().value(QStringLiteral("overall"))), sentenceId);
    // Alone, the student's last line ends the talk.
    if (m_turns.isLastOwnLine(sentenceId))
        saveTopic(true, QString(), true);
}

void AVoiceTalkController::onSaveRefused(quint64 talk)
{
    // Said as the cards say it, in the talk that is still on screen.
    if (talk == m_talk && !m_exerciseData.isEmpty())
        emit sigErrorMsg(QStringLiteral("提交失败"));
}

void AVoiceTalkController::partnerLeft(bool notice)
{
    m_turns.goAlone();
    if (m_turns.partnersLine())
        updateTopicIndex();
    if (notice)
        m_school->notice(m_exerciseData, true);
}

void AVoiceTalkController::resetTalk()
{
    ++m_talk;
    m_school->forgetTopic();
    m_turns.reset();
    m_group->setPartner(QString());
    m_markState = kMarkIdle;
    m_settlementWaits = false;
    m_exerciseData = QJsonObject();
    m_recordUrl.clear();
    m_voiceData = QJsonObject();
    m_wavPath.clear();
    m_isTalkEnd = false;
    m_markSentenceId.clear();
    m_markTalkEnd = false;
    m_settled = false;
    m_failedStartLine.clear();
}

void AVoiceTalkController::clearData(bool isExit)
{
    qDebug() << "AVoiceTalkController::clearData" << isExit;
    if (isExit)
        m_school->notice(m_exerciseData, false);
    // A running reading, or one whose score is still to come, is abandoned.
    m_reading->abandon(m_markState == kMarkRunning);
    // A settlement that waits for a line goes after that line's upload, for
    // this talk; without an upload (the scoring was abandoned) it goes now.
    if (m_settlementWaits) {
        m_settlementWaits = false;
        if (!m_uploads->settleAfterLine(m_talk))
            sendSave(true, QString(), true);
    }
    m_uploads->talkEnded();
    m_firstLineTimer->stop();
    resetTalk();
    m_group->listen(false);
    m_group->leave();
}
