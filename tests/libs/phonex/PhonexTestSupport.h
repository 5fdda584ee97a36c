#pragma once

#include <phonex/Phonex.h>

#include <QByteArray>
#include <QSignalSpy>
#include <QString>
#include <memory>
#include <string>

#include "phonex/AudioSource.h"
#include "phonex/EngineTexts.h"
#include "phonex/PhonexPrivate.h"
#include "SchoolSim.h"
#include "TempDir.h"

// Reaches the recorder's internals: where it reads version.ini, its warrant
// time limit, its state and the request text it would give the engine.
class PhonexTestAccess
{
public:
    static void setSettingsPath(Phonex &p, const QString &path) { p.d->settingsPath = path; }
    static void setWarrantTimeout(Phonex &p, int ms) { p.d->warrantTimer.setInterval(ms); }
    static Phonex::State state(const Phonex &p) { return p.d->state; }
    static QString warrantId(const Phonex &p) { return p.d->warrantId; }
    static QByteArray requestText(const Phonex &p)
    {
        return phonex::EngineTexts::request(p.d->params, p.d->format, p.d->testMode, p.d->authInfo.qvzStudentId,
                                            p.d->warrantId);
    }
    static QByteArray evaluationId(const Phonex &p) { return p.d->evaluationId; }
    static QAudio::State audioState(const Phonex &p)
    {
        return p.d->audioInput ? p.d->audioInput->state() : QAudio::StoppedState;
    }
};

namespace phonextest {

constexpr const char *kWarrantPath = "/tav/learning/studentWin/user/live/interact/xiansheng/sign";
constexpr const char *kToken = "tok-secret-1";
constexpr const char *kSecretKey = "ssk-secret-7";
constexpr const char *kAppKey = "apk-secret-7";
constexpr const char *kWarrant = "wrt-secret-7";

Phonex::Config config(bool testMode, quint32 rightMargin = 3000);
Phonex::AuthInfo student();
Phonex::Params params(const QString &refText = QStringLiteral("How are you"), bool vad = true);

// A recorder with its program folder's version.ini in a temporary folder,
// the school server answering the warrant, and spies on its signals.
class Recorder
{
public:
    // extraIni: more lines of version.ini.
    Recorder(const testsupport::TempDir &dir, const std::string &schoolBase, bool testMode,
             const std::string &extraIni = std::string(), quint32 rightMargin = 3000);
    ~Recorder();

    Phonex &operator*() { return *phonex; }
    Phonex *operator->() { return phonex.get(); }
    Phonex::State state() const { return PhonexTestAccess::state(*phonex); }

    // Waits until the evaluation has begun (after the warrant, if one is asked).
    bool waitMarking();
    // Feeds the bytes in chunks of the given size.
    bool feed(const std::string &pcm, size_t chunk);
    // realTimeStop(false), then waits for a result; its message.
    QString finish();
    // A whole evaluation on fed audio: mark, feed, finish.
    QString evaluate(const std::string &pcm, size_t chunk = 3200, const Phonex::Params &p = params());

    std::unique_ptr<Phonex> phonex;
    std::unique_ptr<QSignalSpy> results;
    std::unique_ptr<QSignalSpy> vad;
    std::unique_ptr<QSignalSpy> recordErrors;
};

// The school server with the shipped routes; the test's program folder
// names it with a trailing "/".
struct SchoolFixture
{
    testsupport::TempDir dir;
    testsupport::SchoolSim sim;
    std::string base() const { return sim.baseUrl(); }
    int warrantRequests() const;
    // Answers the warrant with this id and expiry (seconds since the epoch).
    bool grant(const std::string &warrant, long long expireAt);
};

// The speech of the tests: a short reading between silences.
std::string speechPcm();

} // namespace phonextest
