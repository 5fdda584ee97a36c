/*
 * Runs one reading at a time through the recorder: start() opens it, feed() supplies frames when
 * the recorder does not use the microphone itself, finish() asks for the score, and
 * slotMarkResult() passes it on as result(). Two flags sort the recorder's reports: m_starting
 * marks those made inside start(), m_awaitingScore a score still to come. abandon() drops either
 * stage, and end() must be the last call because it releases the engine.
 */
#include "voice/talk/VoiceTalkReading.h"

#include "lesson/ClassroomValues.h"
#include "recording/ReadingParams.h"
#include "recording/VoiceRecorderSettings.h"

#include <calyx/CSDKManager.h>
#include <phonex/Phonex.h>

#include <QDebug>

#include <limits>

namespace {
constexpr quint32 kMaxBeginSil = 5000;
constexpr quint32 kRightMargin = 3000;

// Rate and channel count are the only parts that vary; samples are taken as 16-bit signed
// little-endian PCM, since a group frame brings no sample size of its own.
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
} // namespace

VoiceTalkReading::VoiceTalkReading(QObject *parent)
    : QObject(parent)
{
    m_recorder = new Phonex(this);
    // Connected before init(), so a report made during the setup is heard as well.
    connect(m_recorder, &Phonex::sgnlMarkResult, this, &VoiceTalkReading::slotMarkResult);
    connect(m_recorder, &Phonex::sgnlRecordError, this, &VoiceTalkReading::slotRecordError);
    const Phonex::Config config = VoiceRecorderSettings::config(VoiceRecorderSettings::testMode(), kMaxBeginSil,
                                                                kRightMargin);
    const bool made = m_recorder->init(config);
    qDebug() << "AVoiceTalkController::initRecorder"
             << "engine:" << made << "test mode:" << config.testMode;
    m_recorder->updateAuthInfo(VoiceRecorderSettings::authInfo());
    // A first assumption of 48000 Hz mono; feed() replaces it when a frame comes in another
    // format.
    m_feedFormat = pcmFormat(48000, 1);
    m_recorder->setAudioFormat(m_feedFormat);
}

VoiceTalkReading::~VoiceTalkReading()
{
    // The recorder is a child object, deleted after this body has run, so it can still be used
    // here. The flag keeps unInit() from running a second time after the owner's end().
    if (!m_ended)
        end(false);
}

bool VoiceTalkReading::microphonePresent()
{
    const CDeviceState state = classroom::sdk()->GetDeviceState();
    qDebug() << "AVoiceTalkController::startMark"
             << "state.enableAudio  ==" << state.enableAudio;
    return state.enableMic == 1;
}

// The recorder's second argument is the reverse of ownMicrophone: true makes it take fed frames.
// && evaluates from left to right, so m_startRefused is read after the call has returned; a call
// that returns true but reported a refusal on the way still gives false.
bool VoiceTalkReading::start(const QJsonObject &line, int coreType, bool ownMicrophone)
{
    Phonex::Params params;
    params.coreType = coreType;
    // Seconds from the server, bounded before they become milliseconds.
    params.duration = ReadingParams::durationMs(line.value(QStringLiteral("followTime")).toVariant());
    params.refText = line.value(QStringLiteral("textContent")).toString();
    params.enableCompareAudio = false;
    params.stdAudioUrl.clear();
    params.vadEnable = false;
    // What the recorder reports while it starts belongs to this start: the
    // answer below reports it once, for the current line.
    m_starting = true;
    // Cleared for each start, or a refusal of an earlier line would make this one fail too.
    m_startRefused = false;
    // A refusal that the recorder reports inside the call (it starts the
    // microphone and the engine at once when it records the microphone
    // itself) is the start's answer too.
    const bool started = m_recorder->realTimeMark(params, !ownMicrophone) && !m_startRefused;
    m_starting = false;
    return started;
}

void VoiceTalkReading::finish()
{
    // Passing false ends the recording but keeps its score coming; abandon() passes true to drop
    // it.
    m_recorder->realTimeStop(false);
    m_awaitingScore = true;
}

void VoiceTalkReading::abandon(bool reading)
{
    // With neither a reading nor a score outstanding the recorder is left alone, so this may be
    // called at any stage before end().
    if (reading || m_awaitingScore)
        m_recorder->realTimeStop(true);
    m_awaitingScore = false;
}

void VoiceTalkReading::end(bool reading)
{
    abandon(reading);
    m_recorder->unInit();
    m_ended = true;
}

// The length is passed on as an int, so a frame longer than an int can hold is dropped rather than
// turned negative.
void VoiceTalkReading::feed(QString uid, uchar *ptr, uint sampleRate, uint channel, uint timestamp, uint length)
{
    Q_UNUSED(timestamp)
    if (!uid.isEmpty() || !ptr || length == 0 || channel == 0 || sampleRate == 0
        || length > uint(std::numeric_limits<int>::max()))
        return;
    const QAudioFormat format = pcmFormat(int(sampleRate), int(channel));
    // The recorder has to know the format before the data it describes. After 48000 Hz mono, a
    // first 16000 Hz frame sets the new format once, and the frames after it go straight through.
    if (format != m_feedFormat) {
        m_feedFormat = format;
        m_recorder->setAudioFormat(format);
    }
    m_recorder->feedSoundData(reinterpret_cast<const char *>(ptr), int(length));
}

void VoiceTalkReading::slotMarkResult(bool ok, QString errstr, QString message)
{
    qDebug() << "AVoiceTalkController::slotMarkResult" << ok << errstr;
    // One refusal during the start is enough: a later good report does not cancel it. Nothing is
    // emitted here, because the caller learns the outcome from start()'s return value.
    if (m_starting) {
        m_startRefused = m_startRefused || !ok;
        return;
    }
    // Cleared before the signal, so that a receiver asking awaitingScore() in its slot already
    // sees the reading as done.
    m_awaitingScore = false;
    emit result(ok, message);
}

void VoiceTalkReading::slotRecordError(int type, QString error)
{
    qDebug() << "AVoiceTalkController::slotRecordError" << type << error;
    if (m_starting)
        return;
    emit recordError(type, error);
}
