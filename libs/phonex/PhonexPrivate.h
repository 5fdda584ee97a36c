#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "phonex/Phonex.h"

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;
struct ssound;
class PhonexTestAccess;

namespace phonex {

class AudioSource;

// The recorder's members and its state machine; Phonex forwards to it.
class PhonexPrivate
{
public:
    explicit PhonexPrivate(Phonex *owner);
    ~PhonexPrivate();

    bool init(const Phonex::Config &config);
    void updateAuthInfo(const Phonex::AuthInfo &info);
    bool realTimeMark(const Phonex::Params &params, bool externData);
    void realTimeStop(bool cancel);
    int feedSoundData(const char *data, int len);
    void setAudioFormat(const QAudioFormat &newFormat);
    bool saveWAVFile(const QString &path);
    void unInit();

    void onAudioInputStateChanged(QAudio::State audioState);
    void onAudioInputDataReady();
    void onHttpReply(QNetworkReply *reply);

    // A message of the engine, on the recorder's thread (MessageRouter).
    static void engineMessage(Phonex *recorder, const QByteArray &id, const QByteArray &text);

    static qint64 audioLength(const QAudioFormat &format, qint64 milliseconds);
    static QString stateName(Phonex::State state);

    // The longest recording taken, whatever the caller asks for.
    static constexpr quint32 kMaxDurationMs = 600000;
    // The warrant request's time limit, and the largest reply read.
    static constexpr int kWarrantTimeoutMs = 30000;
    static constexpr qint64 kMaxReplyBytes = 1024 * 1024;

    // Where version.ini is read (the program folder's by default).
    QString settingsPath;
    QTimer warrantTimer;

private:
    friend class ::PhonexTestAccess;

    bool start();
    void stop(bool cancel);
    void getAuthInfo();
    // Starts the engine's evaluation; a refusal is reported as the mark
    // result when reportFailure, else only returned.
    bool startEngine(bool reportFailure = true);
    void dropEvaluation();
    void markResult(bool ok, const QString &error, const QString &message);
    void handleEngineMessage(const QByteArray &id, const QByteArray &text);
    QString getHost() const;
    QString setting(const QString &key) const;
    void stopAudioInput();
    void onWarrantTimeout();

    Phonex *q;
    ssound *engine = nullptr;
    AudioSource *audioInput = nullptr;
    QAudioFormat format;
    QIODevice *inputDevice = nullptr;
    QByteArray buffer; // null: none
    qint64 fedBytes = 0;
    Phonex::Params params;
    bool testMode = false;
    QNetworkAccessManager *network = nullptr;
    QPointer<QNetworkReply> warrantReply; // the one outstanding warrant request
    bool warrantTimedOut = false;
    Phonex::AuthInfo authInfo;
    QString warrantId;
    qint64 warrantExpireAt = 0;
    QString lastToken;
    Phonex::State state = Phonex::doIdel;
    bool useExternData = false;

    // The current evaluation: the engine's id for it (empty: none that may
    // speak), whether it waits for the audio input to start the engine, the
    // format the engine was started with, and whether its one result is out.
    QByteArray evaluationId;
    bool awaitingAudio = false;
    QAudioFormat evaluationFormat;
    bool resultSent = false;
};

} // namespace phonex
