#pragma once

#include <QAudio>
#include <QAudioFormat>
#include <QObject>
#include <QString>

#include "phonex/phonex_global.h"

class QNetworkReply;

namespace phonex {
class PhonexPrivate;
}

// The speech recorder: records the default microphone, or takes PCM audio fed
// by its caller, and has each reading scored by the speech engine after
// fetching the student's warrant from the school server.
//
// Calling order: construct; connect the signals; init; updateAuthInfo; then per
// evaluation realTimeMark, feedSoundData per frame when the audio is fed, and
// realTimeStop (false: finish and deliver the score, true: abandon). Call
// unInit before deleting a recorder that holds an engine.
//
// All operations run on the recorder's own thread; the signals are emitted
// there too. Each evaluation ends in at most one sgnlMarkResult.
class PHONEX_EXPORT Phonex : public QObject
{
    Q_OBJECT

public:
    enum CoreType { Word = 0, Sent = 1 };
    Q_ENUM(CoreType)
    enum State { doIdel = 0, doAuth = 1, doRecord = 2, doMark = 3 };
    Q_ENUM(State)
    enum VADStatus { V_Mute = 0, V_Normal = 1, V_BackTimeout = 2, V_FrontTimeout = 3 };
    Q_ENUM(VADStatus)
    enum RecordError { R_Info = 0, R_Timeout = 1 };
    Q_ENUM(RecordError)

    struct Config
    {
        bool testMode = false;
        QString appKey;
        QString secretKey;
        QString server;             // URL of the evaluation service
        QString logPath;            // the engine's own log file; empty: no log
        quint32 maxBeginSil = 5000; // ms of silence before speech
        quint32 rightMargin = 3000; // ms of silence that ends the speech
    };

    struct Params
    {
        int coreType = Word;
        quint32 duration = 120000; // ms, longest recording
        QString refText;           // plain text, as the student reads it
        bool enableCompareAudio = false;
        QString stdAudioUrl;
        bool vadEnable = false;
    };

    struct AuthInfo
    {
        QString userId;
        QString deviceId;
        QString qvzStudentId;
    };

    explicit Phonex(QObject *parent = nullptr);
    ~Phonex() override;

    // True when an engine exists afterwards; a second call keeps the first one.
    bool init(const Phonex::Config &config);
    // New student: the next evaluation fetches a new warrant.
    void updateAuthInfo(const Phonex::AuthInfo &info);
    // Starts one evaluation; false when there is no engine, the microphone
    // cannot be opened or, with fed audio and a warrant at hand, the engine
    // refuses to start. No mark result follows a false answer (a microphone
    // that cannot be opened is also told through sgnlRecordError).
    bool realTimeMark(const Phonex::Params &params, bool useExternData);
    void realTimeStop(bool cancel);
    // Stores and feeds caller PCM (in the audio format) while the engine
    // evaluates: returns len, or -1.
    int feedSoundData(const char *data, int len);
    void setAudioFormat(const QAudioFormat &format);
    // Writes the audio of the last evaluation as a WAV file.
    bool saveWAVFile(const QString &path);
    void unInit();

signals:
    void sgnlVADResult(int vad_status, int sound_intensity, int sound_db);
    void sgnlMarkResult(bool ok, QString errstr, QString message);
    void sgnlRecordError(int type, QString error);
    // Declared for callers that connect it; never emitted.
    void sgnlFeedExternDataReady();

private slots:
    void onAudioInputStateChanged(QAudio::State state);
    void onAudioInputDataReady();
    void onHttpReply(QNetworkReply *reply);

private:
    friend class phonex::PhonexPrivate;
    friend class PhonexTestAccess;
    phonex::PhonexPrivate *d = nullptr;
};

Q_DECLARE_METATYPE(Phonex::Params)
Q_DECLARE_METATYPE(Phonex::AuthInfo)
