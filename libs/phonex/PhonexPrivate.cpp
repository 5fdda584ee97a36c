/*
 * Runs one speech evaluation at a time: fetches a warrant over HTTP when one is needed, starts the
 * engine, feeds it audio and reports the result through the owner's signals. init has to succeed
 * before realTimeMark. With an audio input the engine starts when the input turns active; with
 * external data it starts directly and feedSoundData supplies the bytes. Engine messages come back
 * through MessageRouter and are matched by evaluation id, and resultSent lets one result through
 * per evaluation. The fed audio stays in buffer, with its length in fedBytes, for saveWAVFile.
 */
#include "phonex/PhonexPrivate.h"

#include <QAudioDeviceInfo>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>

#include "phonex/EngineTexts.h"
#include "phonex/JsonTextWriter.h"
#include "common/AppPropertyKeys.h"
#include "common/LogMask.h"
#include "common/SchoolApiPaths.h"
#include "phonex/MessageRouter.h"
#include "phonex/MicrophoneSource.h"
#include "phonex/WavFile.h"
#include "phonex/WavFileSource.h"
#include "ssound/ssound.h"

namespace phonex {

namespace {

// The school's learning service, used when version.ini names none.
constexpr const char *kDefaultSchoolHost = "https://learning.kwostudent.com";

// The engine texts carry keys and ids, so they go through LogMask before they are logged.
QString masked(const QByteArray &text)
{
    return kwo::LogMask::maskText(QString::fromUtf8(text));
}

QString compactMasked(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(kwo::LogMask::mask(object)).toJson(QJsonDocument::Compact));
}

QString formatText(const QAudioFormat &f)
{
    return QStringLiteral("%1Hz %2ch %3bit %4")
        .arg(f.sampleRate())
        .arg(f.channelCount())
        .arg(f.sampleSize())
        .arg(f.codec());
}

// NoError gives a null string, which onAudioInputStateChanged takes as nothing to report.
QString audioErrorText(QAudio::Error error)
{
    switch (error) {
    case QAudio::OpenError:
        return QStringLiteral("An error occurred opening the audio device");
    case QAudio::IOError:
        return QStringLiteral("An error occurred during read/write of audio device");
    case QAudio::UnderrunError:
        return QStringLiteral("Audio data is not being fed to the audio device at a fast enough rate");
    case QAudio::FatalError:
        return QStringLiteral("A non-recoverable error has occurred, the audio device is not usable at this time.");
    case QAudio::NoError:
        break;
    }
    return QString();
}

} // namespace

PhonexPrivate::PhonexPrivate(Phonex *owner)
    : settingsPath(QCoreApplication::applicationDirPath() + "/version.ini")
    , q(owner)
    , format(WavFile::pcm16(16000, 1))
{
    // One timer serves the warrant requests in turn: getAuthInfo restarts it and onHttpReply stops
    // it.
    warrantTimer.setSingleShot(true);
    warrantTimer.setInterval(kWarrantTimeoutMs);
    QObject::connect(&warrantTimer, &QTimer::timeout, q, [this] { onWarrantTimeout(); });
}

PhonexPrivate::~PhonexPrivate()
{
    // Comes first: once the route is gone, the engine's callback finds no entry for q and posts
    // nothing more to it.
    MessageRouter::forget(q);
    warrantTimer.stop();
    // The children outlive this object by a moment: nothing of theirs may
    // reach it any more.
    if (network)
        QObject::disconnect(network, nullptr, q, nullptr);
    if (warrantReply)
        QObject::disconnect(warrantReply, nullptr, q, nullptr);
    if (audioInput)
        QObject::disconnect(audioInput, nullptr, q, nullptr);
    if (inputDevice)
        QObject::disconnect(inputDevice, nullptr, q, nullptr);
    if (engine) {
        // An owner that forgot unInit: the engine and its thread end here.
        ssound_cancel(engine);
        ssound_delete(engine);
        engine = nullptr;
    }
}

QString PhonexPrivate::stateName(Phonex::State s)
{
    return QString::fromLatin1(QMetaEnum::fromType<Phonex::State>().valueToKey(s));
}

QString PhonexPrivate::setting(const QString &key) const
{
    QSettings ini(settingsPath, QSettings::IniFormat);
    // Needed for non-ASCII values, such as a file path, to be read as UTF-8. A missing key gives
    // an empty string, which the callers treat as not set.
    ini.setIniCodec("UTF-8");
    return ini.value(key).toString();
}

QString PhonexPrivate::getHost() const
{
    QString host = setting(QStringLiteral("Host/cloudHost"));
    if (host.isEmpty())
        host = QString::fromLatin1(kDefaultSchoolHost);
    // The service path is appended directly to this text, so one trailing slash is cut off.
    if (host.endsWith('/'))
        host.chop(1);
    return host;
}

// Bytes needed for a duration, rounded down to a multiple of channels times bits per sample, which
// is also a whole number of frames. At 44100 Hz, mono, 16 bits, 10 ms take 882 bytes; the unit is
// 16, the remainder 2, and the result 880. The qMax keeps the remainder from dividing by zero when
// the format has no channels or no sample size.
qint64 PhonexPrivate::audioLength(const QAudioFormat &f, qint64 milliseconds)
{
    const double bytes = f.sampleRate() * f.channelCount() * (f.sampleSize() * 0.125) * milliseconds / 1000.0;
    const qint64 whole = static_cast<qint64>(bytes);
    const qint64 unit = qMax(1, f.channelCount() * f.sampleSize());
    return whole - whole % unit;
}

bool PhonexPrivate::init(const Phonex::Config &config)
{
    // A second init counts as success but ignores its configuration, test mode included; unInit
    // has to come first for new values to take effect.
    if (engine) {
        qDebug().noquote() << "Phonex::init"
                           << "error: ssoundengine has init.";
        return true;
    }
    testMode = config.testMode;
    qDebug().noquote() << "Phonex::init"
                       << "vad.bin path:" << EngineTexts::kVadModel;
    const QByteArray text = EngineTexts::configuration(config);
    qDebug().noquote() << "Phonex::init" << masked(text);
    engine = ssound_new(text.constData());
    qDebug().noquote() << "Phonex::init"
                       << "ssound_new result:" << static_cast<void *>(engine) << "test mode:" << testMode;
    return engine != nullptr;
}

void PhonexPrivate::updateAuthInfo(const Phonex::AuthInfo &info)
{
    qDebug().noquote() << "Phonex::updateAuthInfo";
    authInfo = info;
    // The warrant was fetched for the previous identity. Without it, the next realTimeMark outside
    // test mode asks for a new one.
    warrantId.clear();
}

// Cuts the current evaluation off in three places: without the route no new message is posted,
// without the id handleEngineMessage discards those already queued, and without awaitingAudio a
// late active state cannot start the engine. The state and the engine are left to the caller.
void PhonexPrivate::dropEvaluation()
{
    MessageRouter::forget(q);
    evaluationId.clear();
    awaitingAudio = false;
}

bool PhonexPrivate::realTimeMark(const Phonex::Params &p, bool externData)
{
    if (!engine) {
        qDebug().noquote() << "Phonex::realTimeMark"
                           << "error: engine not init.";
        return false;
    }
    if (state != Phonex::doIdel) {
        // The caller did not end the last evaluation: it is abandoned, so that
        // the engine and the audio input are free for this one.
        qDebug().noquote() << "Phonex::realTimeMark"
                           << "warning: evaluation running, cancelled.";
        stop(true);
    }
    useExternData = externData;
    params = p;
    // The cap applies to the stored copy and so limits the buffer that start allocates from it.
    if (params.duration > kMaxDurationMs)
        params.duration = kMaxDurationMs;
    dropEvaluation();
    // Opens the way for this evaluation's one result; markResult closes it again.
    resultSent = false;
    // With external data the buffer grows from empty as feedSoundData appends; for an audio input,
    // start replaces it with one of fixed size.
    buffer = QByteArray();
    fedBytes = 0;

    static const char *coreNames[] = {"Word", "Sent"};
    // Used for the log alone. The range check keeps other core types from indexing past the two
    // names.
    const QString coreName = (p.coreType == 0 || p.coreType == 1) ? QString::fromLatin1(coreNames[p.coreType])
                                                                  : QString();
    qDebug().noquote() << "Phonex::realTimeMark"
                       << QStringLiteral(
                              "duration:%1ms audio_compare:%2 vad_enable:%3 core_type:%4 audio_url:%5 ref_text:%6")
                              .arg(p.duration)
                              .arg(p.enableCompareAudio ? 1 : 0)
                              .arg(p.vadEnable ? 1 : 0)
                              .arg(coreName, p.stdAudioUrl, p.refText)
                       << "use extern data." << useExternData;

    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (!testMode) {
        // Both times are in seconds since the epoch. The expiry of 0 that getAuthInfo sets counts
        // as past, so a warrant without a stored expiry is not used again.
        if (now >= warrantExpireAt)
            warrantId.clear();
        qDebug().noquote() << "Phonex::realTimeMark"
                           << "check warrant timestemp over. " << warrantExpireAt - now;
    }
    const QString token = qApp ? qApp->property(kwo::appkey::Token).toString() : QString();
    if (token.isEmpty())
        qDebug().noquote() << "Phonex::realTimeMark"
                           << "error. qApp has no property token.";
    // A warrant is requested with the token of its time, so a changed token makes the stored
    // warrant void.
    if (token != lastToken) {
        lastToken = token;
        warrantId.clear();
        qDebug().noquote() << "Phonex::realTimeMark"
                           << "token has update. to getauthinfo.";
    } else {
        qDebug().noquote() << "Phonex::realTimeMark"
                           << "token has no update.";
    }

    // True here means that the request is under way. onHttpReply continues the evaluation in state
    // doAuth, and a failed request is reported later through markResult.
    if (!testMode && warrantId.isEmpty()) {
        state = Phonex::doAuth;
        getAuthInfo();
        return true;
    }
    if (useExternData) {
        // A refusal now is this call's answer, not a later score.
        if (!startEngine(false))
            return false;
        state = Phonex::doMark;
        return true;
    }
    // This opens the input and returns; the engine follows in onAudioInputStateChanged, once audio
    // is flowing.
    return start();
}

bool PhonexPrivate::start()
{
    qDebug().noquote() << "Phonex::start";
    if (!audioInput) {
        // A path in version.ini puts a WAV file in place of the microphone. It is looked up until
        // an input exists; after that the same input is used again.
        const QString wavPath = setting(QStringLiteral("Phonex/InputWavFile"));
        QAudioFormat deviceFormat;
        if (!wavPath.isEmpty()) {
            auto *wav = new WavFileSource(wavPath, q);
            if (!wav->problem().isEmpty()) {
                qDebug().noquote() << "Phonex::start"
                                   << "input wav file refused:" << wav->problem();
                // The refused source was never stored in audioInput, so the next call tries again
                // from the start.
                delete wav;
                emit q->sgnlRecordError(Phonex::R_Info, QStringLiteral("default input device is not found."));
                return false;
            }
            audioInput = wav;
            deviceFormat = wav->format();
        } else {
            const QAudioDeviceInfo device = QAudioDeviceInfo::defaultInputDevice();
            if (device.isNull()) {
                emit q->sgnlRecordError(Phonex::R_Info, QStringLiteral("default input device is not found."));
                return false;
            }
            deviceFormat = device.isFormatSupported(format) ? format : device.nearestFormat(format);
            audioInput = new MicrophoneSource(device, deviceFormat, q);
        }
        if (deviceFormat != format) {
            qDebug().noquote() << "Phonex::start"
                               << "device not supported." << formatText(format);
            // The format follows the device, because the buffer size, the engine request and the
            // WAV header are all derived from it and must describe the bytes that really arrive.
            format = deviceFormat;
        }
        qDebug().noquote() << "Phonex::start"
                           << "format:" << formatText(format);
        QObject::connect(audioInput, &AudioSource::stateChanged, q,
                         [this](QAudio::State s) { q->onAudioInputStateChanged(s); });
        qDebug().noquote() << "Phonex::start"
                           << "new audio input:" << static_cast<void *>(audioInput);
    } else {
        // Later recordings keep the device and its format.
        format = audioInput->format();
    }
    if (buffer.isNull())
        qDebug().noquote() << "Phonex::start"
                           << "init buffer.";
    // Allocated and zero-filled at full length, with fedBytes marking the used part. One second at
    // 16000 Hz, mono, 16 bits takes 32000 bytes.
    buffer = QByteArray(static_cast<int>(audioLength(format, params.duration)), '\0');
    fedBytes = 0;

    qDebug().noquote() << "Phonex::start"
                       << "start audio input.";
    // Set before the input starts, since the input may report its active state from inside start;
    // set afterwards, that change would be missed and the engine would not start.
    awaitingAudio = true;
    // The input may hand back the same device. A connection left from the last recording would
    // then run the slot twice for each readyRead.
    if (inputDevice)
        QObject::disconnect(inputDevice, nullptr, q, nullptr);
    inputDevice = audioInput->start();
    qDebug().noquote() << "Phonex::start"
                       << "start audio input result: device" << static_cast<void *>(inputDevice);
    if (inputDevice)
        QObject::connect(inputDevice, &QIODevice::readyRead, q, [this] { q->onAudioInputDataReady(); });
    return true;
}

void PhonexPrivate::stopAudioInput()
{
    // Cleared before stopping, so that a state change caused by the stop cannot start the engine.
    awaitingAudio = false;
    if (audioInput && audioInput->state() != QAudio::StoppedState)
        audioInput->stop();
}

// Ends the running evaluation and returns to doIdel. With cancel the evaluation is dropped first
// and no result follows. Without it the id and the route stay, so a result the engine sends after
// ssound_stop still reaches the caller although the state is already doIdel.
void PhonexPrivate::stop(bool cancel)
{
    qDebug().noquote() << "Phonex::stop"
                       << "terminate:" << cancel << stateName(state);
    if (cancel)
        dropEvaluation();
    switch (state) {
    case Phonex::doAuth:
    case Phonex::doRecord:
        // In doAuth the microphone may already be starting after the warrant.
        stopAudioInput();
        break;
    case Phonex::doMark: {
        stopAudioInput();
        // The engine is touched in doMark alone, the state that is set after ssound_start has
        // succeeded.
        const int rc = cancel ? ssound_cancel(engine) : ssound_stop(engine);
        if (rc != 0)
            qDebug().noquote() << "Phonex::stop" << (cancel ? "error: ssound cancel" : "error: ssound stop") << rc;
        break;
    }
    case Phonex::doIdel:
        break;
    }
    state = Phonex::doIdel;
}

void PhonexPrivate::realTimeStop(bool cancel)
{
    qDebug().noquote() << "Phonex::realTimeStop";
    stop(cancel);
}

void PhonexPrivate::unInit()
{
    qDebug().noquote() << "Phonex::unInit";
    qDebug().noquote() << "Phonex::realTimeStop";
    stop(false);
    // The engine is about to be deleted, so whatever the stopped evaluation might still deliver is
    // dropped.
    dropEvaluation();
    if (engine) {
        const int rc = ssound_delete(engine);
        if (rc != 0)
            qDebug().noquote() << "Phonex::unInit"
                               << "error: ssound delete " << rc;
        // A null engine lets init create a new one and makes realTimeMark and feedSoundData refuse
        // until then.
        engine = nullptr;
    }
}

void PhonexPrivate::onAudioInputStateChanged(QAudio::State audioState)
{
    qDebug().noquote() << "Phonex::onAudioInputStateChanged"
                       << "state:" << audioState << audioInput->error();
    if (audioState == QAudio::ActiveState && awaitingAudio) {
        // The engine starts once per evaluation, on the first active state.
        awaitingAudio = false;
        // Lasts while startEngine runs. If that fails, stop sees doRecord and stops the input
        // without a second ssound_cancel, as startEngine has already called it.
        state = Phonex::doRecord;
        if (!startEngine()) {
            stop(true);
            state = Phonex::doIdel;
        } else {
            state = Phonex::doMark;
        }
    }
    // Checked on each state change, whether or not an evaluation is running. The signal is
    // separate from the evaluation's result and leaves the state alone.
    const QString error = audioErrorText(audioInput->error());
    if (!error.isEmpty())
        emit q->sgnlRecordError(Phonex::R_Info, error);
}

void PhonexPrivate::onAudioInputDataReady()
{
    if (!inputDevice)
        return;
    const qint64 ready = inputDevice->bytesAvailable();
    const qint64 space = buffer.size() - fedBytes;
    if (state != Phonex::doMark) {
        // Audio before the engine started or after it ended is not scored.
        qDebug().noquote() << "Phonex::onAudioInputDataReady"
                           << "warning: ssound not started.";
        // Emptying the device keeps this old audio from being fed once the state turns to doMark.
        inputDevice->readAll();
        return;
    }
    // The buffer's length is also the recording limit. With 32000 bytes in all and 31000 fed, 1000
    // are free; if 2000 arrive, none of them is taken, and stop(false) lets the engine finish with
    // what it has.
    if (space < ready) {
        qDebug().noquote() << "Phonex::onAudioInputDataReady"
                           << "warning: buffer overload. auto stop. buffer spcae size:" << space << ready;
        qDebug().noquote() << "Phonex::realTimeStop";
        stop(false);
        QObject::disconnect(inputDevice, nullptr, q, nullptr);
        // Signals still on their way find a null device and return; the next start sets it again.
        inputDevice = nullptr;
        emit q->sgnlRecordError(Phonex::R_Timeout, QStringLiteral("warning: buffer limit. auto stop record."));
        return;
    }
    // Audio is read straight to its place in the buffer and fed from there, so saveWAVFile later
    // writes the same bytes. The position moves by the count really read, which may be less than
    // what was ready.
    const qint64 read = inputDevice->read(buffer.data() + fedBytes, ready);
    if (read <= 0)
        return;
    const int rc = ssound_feed(engine, buffer.constData() + fedBytes, static_cast<int>(read));
    fedBytes += read;
    if (rc != 0) {
        qDebug().noquote() << "Phonex::onAudioInputDataReady"
                           << "error: feed " << rc;
        stop(true);
    }
}

// Takes audio while the state is doMark and returns len, or -1 when the data is refused or the
// engine rejects it. A rejected feed also cancels the evaluation. A length of 0 is accepted.
int PhonexPrivate::feedSoundData(const char *data, int len)
{
    if (!engine || state != Phonex::doMark || !data || len < 0)
        return -1;
    // With external data the buffer holds just the appended bytes, so its size and fedBytes stay
    // equal.
    buffer.append(data, len);
    fedBytes += len;
    const int rc = ssound_feed(engine, data, len);
    if (rc != 0) {
        qDebug().noquote() << "Phonex::feedSoundData"
                           << "error: feed " << rc;
        stop(true);
        return -1;
    }
    return len;
}

void PhonexPrivate::setAudioFormat(const QAudioFormat &newFormat)
{
    qDebug().noquote() << "Phonex::setAudioFormat" << formatText(newFormat);
    // Describes external data for the engine request and the WAV header. When an audio input is
    // used, start overrides it with that input's format.
    format = newFormat;
}

bool PhonexPrivate::saveWAVFile(const QString &path)
{
    qDebug().noquote() << "Phonex::saveWAVFile" << path;
    // fedBytes decides how much is saved, not the buffer's size: a recording buffer of 32000 bytes
    // with 12000 fed gives 12000 bytes of audio, without the zeros behind them.
    if (buffer.isEmpty() || fedBytes <= 0) {
        qDebug().noquote() << "Phonex::saveWAVFile"
                           << "error: no data to save.";
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qDebug().noquote() << "Phonex::saveWAVFile"
                           << "error: open wav file failed.";
        return false;
    }
    // A student's voice: readable by the user only.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The header tells the format the evaluation was recorded in.
    const QAudioFormat f = evaluationFormat.isValid() ? evaluationFormat : format;
    const QByteArray header = WavFile::header(f, fedBytes);
    const bool written = file.write(header) == header.size() && file.write(buffer.constData(), fedBytes) == fedBytes;
    file.close();
    if (!written) {
        qDebug().noquote() << "Phonex::saveWAVFile"
                           << "error: open wav file failed.";
        // A header or audio written in part would leave a broken WAV file, so it is removed.
        file.remove();
        return false;
    }
    qDebug().noquote() << "Phonex::saveWAVFile"
                       << "wav file saved." << path;
    return true;
}

// Starts the engine with the current parameters, format and warrant. On success the returned id
// becomes the evaluation's and its messages are routed to q. On failure the engine is cancelled;
// the error then goes out through markResult or, with reportFailure false, the return value is the
// answer.
bool PhonexPrivate::startEngine(bool reportFailure)
{
    const QByteArray text = EngineTexts::request(params, format, testMode, authInfo.qvzStudentId, warrantId);
    qDebug().noquote() << "Phonex::start_ssound" << masked(text);
    char id[64] = {0};
    const int rc = ssound_start(engine, text.constData(), id, &MessageRouter::callback, nullptr);
    // Guarantees an end within the array for the string conversions below, even if all 64 bytes
    // were filled.
    id[63] = '\0';
    qDebug().noquote() << "Phonex::start_ssound"
                       << "ssound_start" << rc << QString::fromLatin1(id);
    if (rc == 0) {
        evaluationId = QByteArray(id);
        evaluationFormat = format;
        MessageRouter::route(q, evaluationId);
        return true;
    }
    ssound_cancel(engine);
    const QString error = QStringLiteral("error: ssound start failed. %1").arg(rc);
    if (reportFailure) {
        markResult(false, error, QString());
    } else {
        qDebug().noquote() << "Phonex::start_ssound" << error;
        // The caller learns of the failure from the return value, so no result signal may follow
        // for this evaluation.
        resultSent = true;
    }
    return false;
}

void PhonexPrivate::markResult(bool ok, const QString &error, const QString &message)
{
    if (resultSent) {
        qDebug().noquote() << "Phonex::markResult"
                           << "dropped, evaluation already answered:" << error;
        return;
    }
    // Set before the signal goes out: a connected slot may start the next evaluation, which resets
    // the flag, and setting it afterwards would suppress that evaluation's result.
    resultSent = true;
    // Nothing more of this evaluation reaches the caller.
    dropEvaluation();
    emit q->sgnlMarkResult(ok, error, message);
}

// Runs in the event that MessageRouter posts, thus on the recorder's thread, and so may use the
// members without a lock.
void PhonexPrivate::engineMessage(Phonex *recorder, const QByteArray &id, const QByteArray &text)
{
    recorder->d->handleEngineMessage(id, text);
}

void PhonexPrivate::handleEngineMessage(const QByteArray &id, const QByteArray &text)
{
    // A message can have been queued before its evaluation was cancelled or replaced. The test for
    // an empty id matters because evaluationId is empty after dropEvaluation, and two empty ids
    // would match.
    if (id.isEmpty() || id != evaluationId)
        return;
    const QString message = QString::fromUtf8(text);
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        qDebug().noquote() << "func_ssound_callback"
                           << "error: json parse " << parseError.errorString();
        // Cancels the engine while the state still shows the evaluation as running. resultSent is
        // untouched by this, so the error below still gets through.
        stop(true);
        markResult(false, QStringLiteral("error json parse."), message);
        return;
    }
    const QJsonObject object = document.object();
    // A progress message, not a result: several may arrive, and the evaluation goes on. Numbers
    // missing from the object come out as 0.
    if (object.contains(QStringLiteral("vad_status"))) {
        emit q->sgnlVADResult(object.value("vad_status").toInt(), object.value("sound_intensity").toInt(),
                              object.value("sound_db").toInt());
        return;
    }
    qDebug().noquote() << "func_ssound_callback" << compactMasked(object);
    if (object.contains(QStringLiteral("result"))) {
        // The caller gets the engine's whole text and not just the result member.
        markResult(true, QString(), message);
        return;
    }
    // An object with neither member ends the evaluation as an error, with the text passed along.
    stop(true);
    markResult(false, QStringLiteral("error result type."), message);
}

void PhonexPrivate::getAuthInfo()
{
    // Cleared at once, so that a failed request leaves no older warrant behind.
    warrantId.clear();
    warrantExpireAt = 0;
    if (!network) {
        network = new QNetworkAccessManager(q);
        QObject::connect(network, &QNetworkAccessManager::finished, q, [this](QNetworkReply *r) { q->onHttpReply(r); });
    }
    if (warrantReply) {
        // A newer request replaces the one still outstanding.
        QNetworkReply *old = warrantReply;
        // Cleared before the abort, which can emit finished straight away: onHttpReply must see
        // the old reply as replaced and not report its failure.
        warrantReply = nullptr;
        old->abort();
    }
    QNetworkRequest request(QUrl(getHost() + QString::fromLatin1(kwo::schoolapi::SpeechWarrant)));
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("token", lastToken.toUtf8());
    request.setRawHeader("ptkwozxswin", lastToken.toUtf8());
    request.setRawHeader("ptkwozxswinUserId", authInfo.userId.toUtf8());
    request.setRawHeader("userId", authInfo.userId.toUtf8());
    request.setRawHeader("systemType", "windows");
    request.setRawHeader("deviceId", authInfo.deviceId.toUtf8());
    const QByteArray body = JsonTextWriter().add("qvzStudentId", authInfo.qvzStudentId).text();
    qDebug().noquote() << "Phonex::getAuthInfo" << request.url().toString() << QString::fromUtf8(body);
    // A flag left from an earlier timeout would make onHttpReply report this reply as timed out.
    warrantTimedOut = false;
    warrantReply = network->post(request, body);
    QNetworkReply *reply = warrantReply;
    // An oversized reply is aborted and ends as a network error in onHttpReply. The lambda holds
    // its own reply, because warrantReply may point to a newer one by then.
    QObject::connect(reply, &QNetworkReply::downloadProgress, q, [reply](qint64 received, qint64) {
        if (received > kMaxReplyBytes)
            reply->abort();
    });
    warrantTimer.start();
}

void PhonexPrivate::onWarrantTimeout()
{
    if (!warrantReply)
        return;
    // Set before the abort, whose finished signal leads to onHttpReply; the flag makes it report
    // the timeout and not a cancelled operation.
    warrantTimedOut = true;
    warrantReply->abort();
}

void PhonexPrivate::onHttpReply(QNetworkReply *reply)
{
    // The network manager does not delete replies itself, so replaced ones are released here too.
    // Deletion waits for the event loop because the reply's signal is still being handled.
    reply->deleteLater();
    if (reply != warrantReply)
        return; // replaced by a newer request
    warrantReply = nullptr;
    warrantTimer.stop();

    QString error;
    QJsonObject object;
    if (warrantTimedOut) {
        error = QStringLiteral("error: network reply %1")
                    .arg(QStringLiteral("timed out after %1 ms").arg(warrantTimer.interval()));
    } else if (reply->error() != QNetworkReply::NoError) {
        error = QStringLiteral("error: network reply %1").arg(reply->errorString());
    } else {
        QJsonParseError parseError{};
        const QJsonDocument document = QJsonDocument::fromJson(reply->read(kMaxReplyBytes), &parseError);
        if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
            error = QStringLiteral("error: json parse %1")
                        .arg(parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                          : QStringLiteral("not an object"));
        } else {
            object = document.object();
            // The reply is the warrant request's own (checked above), whatever
            // spelling of the host its address came back with.
            qDebug().noquote() << "Phonex::onHttpReply" << kwo::schoolapi::SpeechWarrant << compactMasked(object)
                               << stateName(state);
            const QJsonObject data = object.value("data").toObject();
            // A missing or non-boolean success member reads as false and ends in the error branch.
            if (object.value("success").toBool()) {
                // Stored before the engine is started, because startEngine writes it into the
                // request.
                warrantId = data.value("warrant_id").toString();
                if (state == Phonex::doAuth) {
                    if (useExternData) {
                        // realTimeMark has long returned, so startEngine reports a failure itself
                        // and only the state is left to set.
                        state = startEngine() ? Phonex::doMark : Phonex::doIdel;
                    } else {
                        start();
                    }
                    // Going through QVariant accepts the expiry as a number or as a text of
                    // digits.
                    warrantExpireAt = data.value("expire_at").toVariant().toLongLong();
                    qDebug().noquote() << "Phonex::onHttpReply"
                                       << "get auth info expire at." << warrantExpireAt;
                } else {
                    qDebug().noquote() << "Phonex::onHttpReply"
                                       << "error: now state is not mark.";
                }
            } else {
                error = QStringLiteral("error: reply code:%1 error:%2")
                            .arg(object.value("code").toVariant().toString(),
                                 object.value("message").toVariant().toString());
            }
        }
    }
    if (error.isEmpty())
        return;
    qDebug().noquote() << "Phonex::onHttpReply" << error << stateName(state);
    if (state != Phonex::doAuth)
        return; // the evaluation was stopped meanwhile
    // Reset before the signal, so that a slot may call realTimeMark at once without finding an
    // evaluation still running.
    state = Phonex::doIdel;
    markResult(false, error, QString());
}

} // namespace phonex
