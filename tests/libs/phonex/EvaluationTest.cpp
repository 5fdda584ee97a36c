// Evaluations on fed audio: the documents, their delivery to the right
// recorder, stops, bad engine messages and the WAV file.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "LogCapture.h"
#include "PcmSignal.h"
#include "PhonexTestSupport.h"
#include "QtTestHelpers.h"
#include "phonex/WavFile.h"

using namespace phonextest;
using testsupport::PcmSignal;
using testsupport::waitUntil;

namespace {
// Text that is not a JSON object yields an empty one, and lookups in it give an empty string or 0
// instead of failing.
QJsonObject document(const QString &message)
{
    return QJsonDocument::fromJson(message.toUtf8()).object();
}
} // namespace

TEST(Evaluation, ChunkSizesGiveIdenticalDocumentsAndSilenceScoresZero)
{
    SchoolFixture school;
    Recorder recorder(school.dir, school.base(), false);
    // At 16000 Hz with 2-byte samples, 320 bytes are 10 ms. This run is the reference for the
    // other sizes.
    const QString reference = recorder.evaluate(speechPcm(), 320);
    ASSERT_FALSE(reference.isEmpty());
    // 999 is odd, so chunks end in the middle of a 16-bit sample. The document must still be
    // identical, which requires the halves to be joined across calls.
    for (size_t chunk : {999u, 4096u})
        EXPECT_EQ(recorder.evaluate(speechPcm(), chunk), reference) << chunk;
    EXPECT_GT(document(reference)["result"].toObject()["overall"].toInt(), 50);
    EXPECT_GT(recorder.vad->count(), 0);

    // The same recorder goes on to silence, so a score left over from the speech would show up
    // here.
    const QString silent = recorder.evaluate(PcmSignal().silence(2000).bytes());
    EXPECT_EQ(document(silent)["result"].toObject()["overall"].toInt(), 0);
    for (const QList<QVariant> &r : *recorder.results)
        EXPECT_TRUE(r.at(0).toBool());
    // Four evaluations ran on this recorder but the warrant was fetched once, so it is kept and
    // used again.
    EXPECT_EQ(school.warrantRequests(), 1);
}

TEST(Evaluation, AfterAStopOnlyTheNextEvaluationsResultArrives)
{
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancel" : "finish");
        testsupport::TempDir dir;
        Recorder recorder(dir, "http://127.0.0.1:9/", true);
        ASSERT_TRUE(recorder->realTimeMark(params("first"), true));
        ASSERT_TRUE(recorder.feed(speechPcm(), 4096));
        // Returns without waiting for a result, and the state is idle at once. After a finish the
        // first evaluation's result may therefore still be under way when the second begins.
        recorder->realTimeStop(cancel);
        EXPECT_EQ(recorder.state(), Phonex::doIdel);
        const QString second = recorder.evaluate(speechPcm(), 4096, params("second"));
        ASSERT_FALSE(second.isEmpty());
        EXPECT_EQ(document(second)["refText"].toString(), "second");
        // Messages are handled in order: anything of the first came before.
        EXPECT_EQ(recorder.results->count(), 1);
    }
}

TEST(Evaluation, ReferenceTextComesBackUnchanged)
{
    testsupport::TempDir dir;
    Recorder recorder(dir, "http://127.0.0.1:9/", true);
    const QString text = QStringLiteral("She said \"go\" \\ now\nand left 你好");
    EXPECT_EQ(document(recorder.evaluate(speechPcm(), 3200, params(text)))["refText"].toString(), text);
}

TEST(Evaluation, EachRecorderGetsItsOwnMessages)
{
    testsupport::TempDir dir;
    // Both evaluations are open at the same time, so delivery has to be decided per recorder and
    // not by whichever started last.
    Recorder a(dir, "http://127.0.0.1:9/", true);
    Recorder b(dir, "http://127.0.0.1:9/", true);
    ASSERT_TRUE(a->realTimeMark(params("alpha"), true));
    ASSERT_TRUE(b->realTimeMark(params("beta"), true));
    ASSERT_TRUE(a.feed(speechPcm(), 3200));
    // Creating and deleting another recorder neither takes nor stops delivery.
    {
        // Its destructor runs at the closing brace and shuts down its own engine while a and b are
        // still in the middle of their evaluations.
        Recorder c(dir, "http://127.0.0.1:9/", true);
    }
    // Silence for b and speech for a: a mix-up of the audio would show in the score, a mix-up of
    // the messages in the reference text.
    ASSERT_TRUE(b.feed(PcmSignal().silence(1000).bytes(), 3200));
    const QString fromA = a.finish();
    const QString fromB = b.finish();
    EXPECT_EQ(document(fromA)["refText"].toString(), "alpha");
    EXPECT_EQ(document(fromB)["refText"].toString(), "beta");
    EXPECT_EQ(document(fromB)["result"].toObject()["overall"].toInt(), 0);
    EXPECT_EQ(a.results->count(), 1);
    EXPECT_EQ(b.results->count(), 1);
}

TEST(Evaluation, BadEngineMessagesCancelWithOneFalseResult)
{
    // One message cannot be parsed; the other is valid JSON but carries no result.
    const struct
    {
        QByteArray message;
        const char *error;
    } cases[] = {{"{not json", "error json parse."}, {R"({"eof":1})", "error result type."}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error);
        testsupport::TempDir dir;
        Recorder recorder(dir, "http://127.0.0.1:9/", true);
        ASSERT_TRUE(recorder->realTimeMark(params(), true));
        // Messages are matched by this id. It is read while the evaluation is running, and the
        // same id is used again after the cancel below.
        const QByteArray id = PhonexTestAccess::evaluationId(*recorder);
        // A message of another evaluation is dropped.
        phonex::PhonexPrivate::engineMessage(recorder.phonex.get(), "other-id", c.message);
        EXPECT_TRUE(recorder.results->isEmpty());
        phonex::PhonexPrivate::engineMessage(recorder.phonex.get(), id, c.message);
        // engineMessage() is called directly and handles the message before it returns, so no
        // waiting is needed.
        ASSERT_EQ(recorder.results->count(), 1);
        EXPECT_FALSE(recorder.results->first().at(0).toBool());
        EXPECT_EQ(recorder.results->first().at(1).toString(), c.error);
        // The raw message is passed on as the third argument, which keeps the engine's own text
        // for whoever handles the error.
        EXPECT_EQ(recorder.results->first().at(2).toString(), QString::fromUtf8(c.message));
        EXPECT_EQ(recorder.state(), Phonex::doIdel);
        // The id was valid a moment ago, but the error ended the evaluation. Even a proper result
        // must not produce a second signal now.
        phonex::PhonexPrivate::engineMessage(recorder.phonex.get(), id, R"({"result":{}})");
        EXPECT_EQ(recorder.results->count(), 1);
    }
}

TEST(Evaluation, GuardsOfInitAndIdle)
{
    testsupport::TempDir dir;
    testsupport::LogCapture log;
    Phonex bare;
    EXPECT_FALSE(bare.realTimeMark(params(), true));
    // -1 means the audio was not taken; a successful call returns the length it was given. The
    // explicit 2 is needed because the data consists of zero bytes.
    EXPECT_EQ(bare.feedSoundData("\0\0", 2), -1);
    EXPECT_FALSE(bare.saveWAVFile(QString::fromStdString(dir.file("none.wav"))));
    EXPECT_TRUE(log.has("error: engine not init."));
    EXPECT_TRUE(log.has("error: no data to save."));

    Recorder recorder(dir, "http://127.0.0.1:9/", true);
    // The Recorder constructor has already called init(). A second call counts as success and
    // leaves a line in the log.
    EXPECT_TRUE(recorder->init(config(true)));
    EXPECT_TRUE(log.has("error: ssoundengine has init."));
    // Being initialised is not enough: without a running evaluation the audio is refused as well.
    EXPECT_EQ(recorder->feedSoundData("\0\0", 2), -1);
    EXPECT_FALSE(recorder->saveWAVFile(QString::fromStdString(dir.file("none.wav"))));
}

TEST(Evaluation, WavFileHoldsExactlyTheLastEvaluationsAudio)
{
    testsupport::TempDir dir;
    Recorder recorder(dir, "http://127.0.0.1:9/", true);
    // 1000 ms * 16 samples * 2 bytes = 32000.
    const std::string first = PcmSignal().tone(1000, 3000).bytes(); // 32000 bytes
    ASSERT_FALSE(recorder.evaluate(first).isEmpty());
    const QString path = QString::fromStdString(dir.file("take.wav"));
    ASSERT_TRUE(recorder->saveWAVFile(path));
    EXPECT_EQ(testsupport::readFile(path.toStdString()), PcmSignal().tone(1000, 3000).wav());

    // A new evaluation at 48000 Hz: its own audio and format only.
    recorder->setAudioFormat(phonex::WavFile::pcm16(48000, 1));
    // 800 ms at 48000 Hz are 76800 bytes. Audio left from the first take, or its header, would
    // break the byte comparison with the saved file.
    const PcmSignal second = PcmSignal(48000).silence(100).tone(600, 3000).silence(100);
    const QString result = recorder.evaluate(second.bytes());
    EXPECT_GT(document(result)["result"].toObject()["overall"].toInt(), 0);
    EXPECT_TRUE(PhonexTestAccess::requestText(*recorder).contains(R"("sampleRate":48000,"channel":1,"sampleBytes":2)"));
    ASSERT_TRUE(recorder->saveWAVFile(path));
    EXPECT_EQ(testsupport::readFile(path.toStdString()), second.wav());
}

TEST(Evaluation, DeletingARecorderMidEvaluationEndsItsEngine)
{
    // A plain Phonex and not the Recorder helper, whose destructor would stop the evaluation and
    // call unInit() first.
    auto recorder = std::make_unique<Phonex>();
    ASSERT_TRUE(recorder->init(config(true)));
    ASSERT_TRUE(recorder->realTimeMark(params(), true));
    // Five seconds of audio, 160000 bytes, taken in a single call.
    const std::string pcm = PcmSignal().tone(5000, 3000).bytes();
    EXPECT_EQ(recorder->feedSoundData(pcm.data(), static_cast<int>(pcm.size())), static_cast<int>(pcm.size()));
    recorder->realTimeStop(false);
    recorder.reset(); // no unInit: the engine and its thread end with the recorder
    // Runs whatever is still queued, so a message aimed at the deleted recorder would do its harm
    // inside this test. Reaching the end is the whole check.
    QCoreApplication::processEvents();
    SUCCEED();
}
