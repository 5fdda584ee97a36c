/*
 * Builds a Phonex recorder for the tests and drives it through whole evaluations. The Recorder
 * constructor writes an ini file, attaches signal spies and then initialises the engine.
 * evaluate() starts a fed evaluation, waits for marking, feeds the audio in chunks and stops, then
 * returns the text of the new result. Calls after the start rely on the state reached before, so
 * audio is fed only once marking has begun. SchoolFixture answers for the school server, handing
 * out warrants and counting the requests for them.
 */
#include "PhonexTestSupport.h"

#include <QCoreApplication>
#include <QJsonArray>

#include "PcmSignal.h"
#include "QtTestHelpers.h"

namespace phonextest {

using testsupport::qstr;
using testsupport::waitUntil;

Phonex::Config config(bool testMode, quint32 rightMargin)
{
    Phonex::Config c;
    c.testMode = testMode;
    c.appKey = QString::fromLatin1(kAppKey);
    c.secretKey = QString::fromLatin1(kSecretKey);
    c.server = QStringLiteral("wss://speech.invalid/eval");
    c.maxBeginSil = 5000;
    c.rightMargin = rightMargin;
    return c;
}

Phonex::AuthInfo student()
{
    return {QStringLiteral("user-31"), QStringLiteral("dev-5"), QStringLiteral("stu-77")};
}

Phonex::Params params(const QString &refText, bool vad)
{
    Phonex::Params p;
    p.coreType = Phonex::Sent;
    p.refText = refText;
    p.vadEnable = vad;
    return p;
}

Recorder::Recorder(const testsupport::TempDir &dir, const std::string &schoolBase, bool testMode,
                   const std::string &extraIni, quint32 rightMargin)
    : phonex(std::make_unique<Phonex>())
{
    qApp->setProperty("token", QString::fromLatin1(kToken));
    // extraIni lands after the [Host] entries, so it must open a section of its own or its keys
    // would count as host settings.
    const std::string ini = dir.write("program/version.ini", "[Host]\ncloudHost=" + schoolBase + "\n" + extraIni);
    // Set before init(), so that the recorder uses the test's own ini file. The spies are attached
    // before init() as well and miss no early signal.
    PhonexTestAccess::setSettingsPath(*phonex, qstr(ini));
    results = std::make_unique<QSignalSpy>(phonex.get(), &Phonex::sgnlMarkResult);
    vad = std::make_unique<QSignalSpy>(phonex.get(), &Phonex::sgnlVADResult);
    recordErrors = std::make_unique<QSignalSpy>(phonex.get(), &Phonex::sgnlRecordError);
    phonex->init(config(testMode, rightMargin));
    phonex->updateAuthInfo(student());
}

Recorder::~Recorder()
{
    // A test may have deleted the recorder already. Otherwise the running evaluation is cancelled
    // before the engine is taken down.
    if (phonex) {
        phonex->realTimeStop(true);
        phonex->unInit();
    }
}

bool Recorder::waitMarking()
{
    // Waiting for the warrant is doAuth; a failure ends in doIdel.
    waitUntil([&] { return state() != Phonex::doAuth; });
    // The state decides, not the outcome of the wait: after a time-out it is still doAuth, which
    // also gives false.
    return state() == Phonex::doMark;
}

// chunk must be above 0, or the loop would never advance. The last piece may be shorter: 41600
// bytes in chunks of 4096 make ten full ones and one of 640. Anything less than full acceptance of
// a piece ends the feeding.
bool Recorder::feed(const std::string &pcm, size_t chunk)
{
    for (size_t off = 0; off < pcm.size(); off += chunk) {
        const int len = static_cast<int>(std::min(chunk, pcm.size() - off));
        if (phonex->feedSoundData(pcm.data() + off, len) != len)
            return false;
    }
    return true;
}

QString Recorder::finish()
{
    // Counted before the stop, so that a result emitted during realTimeStop() itself is still seen
    // as new.
    const int before = results->count();
    phonex->realTimeStop(false);
    if (!waitUntil([&] { return results->count() > before; }))
        return QString();
    // The third argument is the engine's text. The success flag in the first is not looked at
    // here; tests that care check it themselves.
    return results->last().at(2).toString();
}

QString Recorder::evaluate(const std::string &pcm, size_t chunk, const Phonex::Params &p)
{
    // The steps run strictly from left to right, and the first failure skips the rest. The true
    // selects fed audio in place of the microphone. An empty string thus means that no result
    // came.
    if (!phonex->realTimeMark(p, true) || !waitMarking() || !feed(pcm, chunk))
        return QString();
    return finish();
}

int SchoolFixture::warrantRequests() const
{
    return testsupport::jsonArray(sim.requests(kWarrantPath)).size();
}

// warrant is pasted in without escaping, so it must not contain quotes or backslashes. expireAt is
// written as a JSON number.
bool SchoolFixture::grant(const std::string &warrant, long long expireAt)
{
    return sim.addRoute(std::string(R"({"method":"POST","path":")") + kWarrantPath
                        + R"(","json":{"success":true,"code":0,"message":"","data":{"warrant_id":")" + warrant
                        + R"(","expire_at":)" + std::to_string(expireAt) + "}}}");
}

std::string speechPcm()
{
    // 300 + 800 + 150 + 500 + 400 = 2150 ms, or 68800 bytes: two tones of different loudness with
    // a short pause, and silence at both ends.
    return testsupport::PcmSignal().silence(300).tone(800, 3000).silence(150).tone(500, 4000).silence(400).bytes();
}

} // namespace phonextest
