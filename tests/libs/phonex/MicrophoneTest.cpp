// Recording through the microphone, here the WAV file that version.ini names
// in its place: paced like an audio input, with its states and limits.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>

#include "PcmSignal.h"
#include "PhonexTestSupport.h"
#include "QtTestHelpers.h"

using namespace phonextest;
using testsupport::PcmSignal;
using testsupport::waitUntil;

namespace {
// 200 + 600 + 500 = 1300 ms, or 41600 bytes. Tests compare saved audio with this same object, so
// its timings are tied to the numbers they expect.
const PcmSignal &reading()
{
    static const PcmSignal s = PcmSignal().silence(200).tone(600, 3000).silence(500); // 1.3 s
    return s;
}
// Starts with its own section header because the text is appended to the [Host] section that
// Recorder writes.
std::string wavIni(const testsupport::TempDir &dir)
{
    return "[Phonex]\nInputWavFile=" + dir.write("input/reading.wav", reading().wav()) + "\n";
}
} // namespace

TEST(Microphone, WavInputIsReadAtItsPaceThenIdleAndSaved)
{
    SchoolFixture school;
    // Not in test mode, so the start has to wait for a warrant. The 300 is the silence, in
    // milliseconds, after which speech counts as ended.
    Recorder recorder(school.dir, school.base(), false, wavIni(school.dir), 300);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(recorder->realTimeMark(params("hello"), false));
    EXPECT_EQ(recorder.state(), Phonex::doAuth);
    ASSERT_TRUE(recorder.waitMarking());
    // The input goes idle once the file has been read to its end; the evaluation stays open until
    // finish().
    ASSERT_TRUE(waitUntil([&] { return PhonexTestAccess::audioState(*recorder) == QAudio::IdleState; }));
    // 1300 ms of audio with 200 ms of tolerance. Reading the file in one go would be done far
    // sooner.
    EXPECT_GE(clock.elapsed(), 1100);
    // Speech ends at 800 ms; 300 ms of silence later the engine says so.
    ASSERT_FALSE(recorder.vad->isEmpty());
    // 800 + 300 = 1100 ms, which is still inside the 1300 ms file, so the signal has come before
    // the input runs dry.
    EXPECT_EQ(recorder.vad->last().at(0).toInt(), Phonex::V_BackTimeout);
    const QString result = recorder.finish();
    EXPECT_GT(QJsonDocument::fromJson(result.toUtf8()).object()["result"].toObject()["overall"].toInt(), 0);
    const std::string saved = school.dir.file("saved.wav");
    ASSERT_TRUE(recorder->saveWAVFile(QString::fromStdString(saved)));
    EXPECT_EQ(testsupport::readFile(saved), reading().wav());
    EXPECT_TRUE(recorder.recordErrors->isEmpty());
}

TEST(Microphone, FullBufferStopsAndStillScores)
{
    testsupport::TempDir dir;
    Recorder recorder(dir, "http://127.0.0.1:9/", true, wavIni(dir));
    Phonex::Params p = params("hello");
    // 500 ms allow 16000 bytes, less than the 41600 of the input, so the limit is bound to be
    // reached.
    p.duration = 500;
    ASSERT_TRUE(recorder->realTimeMark(p, false));
    // Nobody calls finish() here: the full buffer has to stop the recording and bring the result
    // by itself.
    ASSERT_TRUE(waitUntil([&] { return !recorder.recordErrors->isEmpty() && !recorder.results->isEmpty(); }));
    EXPECT_EQ(recorder.recordErrors->first().at(0).toInt(), Phonex::R_Timeout);
    EXPECT_EQ(recorder.recordErrors->first().at(1).toString(), "warning: buffer limit. auto stop record.");
    EXPECT_TRUE(recorder.results->first().at(0).toBool());
    EXPECT_EQ(recorder.state(), Phonex::doIdel);
    const std::string saved = dir.file("saved.wav");
    ASSERT_TRUE(recorder->saveWAVFile(QString::fromStdString(saved)));
    // Skips the 44-byte WAV header.
    const std::string data = testsupport::readFile(saved).substr(44);
    EXPECT_GT(data.size(), 0u);
    EXPECT_LE(data.size(), 16000u);
    // The saved audio must be an unbroken beginning of the input. Its exact length is left open,
    // as it depends on the block in which the limit was hit.
    EXPECT_EQ(data, reading().bytes().substr(0, data.size()));
}

TEST(Microphone, MissingInputOrCancelledRecording)
{
    testsupport::TempDir dir;
    {
        Recorder recorder(dir, "http://127.0.0.1:9/", true, "[Phonex]\nInputWavFile=" + dir.file("absent.wav") + "\n");
        // With the named file absent the start fails at once and reports an error, instead of
        // waiting for audio that never comes.
        EXPECT_FALSE(recorder->realTimeMark(params(), false));
        ASSERT_EQ(recorder.recordErrors->count(), 1);
        EXPECT_EQ(recorder.recordErrors->first().at(0).toInt(), Phonex::R_Info);
        EXPECT_EQ(recorder.recordErrors->first().at(1).toString(), "default input device is not found.");
    }
    Recorder recorder(dir, "http://127.0.0.1:9/", true, wavIni(dir));
    ASSERT_TRUE(recorder->realTimeMark(params(), false));
    ASSERT_TRUE(recorder.waitMarking());
    recorder->realTimeStop(true);
    // Cancelling stops the input right away, without waiting for the event loop.
    EXPECT_EQ(PhonexTestAccess::audioState(*recorder), QAudio::StoppedState);
    // The next recording runs to its result; nothing of the cancelled one came.
    ASSERT_TRUE(recorder->realTimeMark(params(), false));
    ASSERT_TRUE(waitUntil([&] { return PhonexTestAccess::audioState(*recorder) == QAudio::IdleState; }));
    EXPECT_FALSE(recorder.finish().isEmpty());
    // One result after two recordings: the cancelled one delivered none, not even late.
    EXPECT_EQ(recorder.results->count(), 1);
}
