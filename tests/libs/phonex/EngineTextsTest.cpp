// The texts given to the engine, the buffer sizes and the WAV header.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QtEndian>

#include "phonex/EngineTexts.h"
#include "phonex/PhonexPrivate.h"
#include "PhonexTestSupport.h"
#include "phonex/WavFile.h"

using phonex::EngineTexts;

namespace {
QAudioFormat pcmFormat(int rate, int channels)
{
    return phonex::WavFile::pcm16(rate, channels);
}
} // namespace

// Compares the whole text, because QJsonObject sorts its members by key and a parsed comparison
// would not notice a changed order.
TEST(EngineTexts, ConfigurationMembersInOrder)
{
    Phonex::Config c;
    c.appKey = "k1";
    c.secretKey = "s1";
    c.server = "wss://eval.invalid/x";
    // Both silence limits are written divided by 20: 5000 becomes 250 and 3000 becomes 150.
    c.maxBeginSil = 5000;
    c.rightMargin = 3000;
    EXPECT_EQ(
        EngineTexts::configuration(c),
        R"({"logLevel":4,"logEnable":0,"prof":{"output":""},"appKey":"k1","secretKey":"s1",)"
        R"("cloud":{"server":"wss://eval.invalid/x"},"vad":{"res":"vad.0.1.bin","maxBeginSil":250,"rightMargin":150}})");
    // Setting a log path turns logEnable to 1 and fills prof.output. The quotes in the path must
    // come out escaped, or the text would stop being valid JSON.
    c.logPath = "/tmp/a \"b\"/x.log";
    // The division keeps its fraction: 5010 / 20 = 250.5 and 3 / 20 = 0.15. Integer division would
    // turn the second into 0.
    c.maxBeginSil = 5010;
    c.rightMargin = 3;
    EXPECT_EQ(
        EngineTexts::configuration(c),
        R"({"logLevel":4,"logEnable":1,"prof":{"output":"/tmp/a \"b\"/x.log"},"appKey":"k1","secretKey":"s1",)"
        R"("cloud":{"server":"wss://eval.invalid/x"},"vad":{"res":"vad.0.1.bin","maxBeginSil":250.5,"rightMargin":0.15}})");
}

TEST(EngineTexts, RequestMembersInOrder)
{
    // The second case shows that test mode leaves app empty, so the user and warrant ids passed in
    // do not appear. The third uses a core type outside the known ones, which yields an empty name
    // and not a failure.
    const struct
    {
        int coreType;
        bool testMode;
        bool compare;
        int rate;
        const char *expected;
    } cases[] = {
        {Phonex::Word, false, false, 16000,
         R"({"coreProvideType":"cloud","app":{"userId":"stu-77","warrantId":"w-1"},"audio":{"audioType":"wav","sampleRate":16000,"channel":1,"sampleBytes":2},"vad":{"vadEnable":1},"request":{"feedback":0,"coreType":"en.word.score","refText":"hi","rank":100}})"},
        {Phonex::Sent, true, true, 48000,
         R"({"coreProvideType":"cloud","app":{},"audio":{"audioType":"wav","sampleRate":48000,"channel":1,"sampleBytes":2},"vad":{"vadEnable":1},"request":{"feedback":0,"coreType":"en.sent.score","refText":"hi","rank":100,"enableCompareAudio":1,"std_audio_url":"http://a/b.mp3"}})"},
        {7, false, false, 16000,
         R"({"coreProvideType":"cloud","app":{"userId":"stu-77","warrantId":"w-1"},"audio":{"audioType":"wav","sampleRate":16000,"channel":1,"sampleBytes":2},"vad":{"vadEnable":1},"request":{"feedback":0,"coreType":"","refText":"hi","rank":100}})"},
    };
    for (const auto &c : cases) {
        Phonex::Params p = phonextest::params("hi");
        p.coreType = c.coreType;
        p.enableCompareAudio = c.compare;
        // Set in all three cases but expected in one: the address is written only when audio
        // comparison is on.
        p.stdAudioUrl = "http://a/b.mp3";
        EXPECT_EQ(EngineTexts::request(p, pcmFormat(c.rate, 1), c.testMode, "stu-77", "w-1"), c.expected);
    }
}

TEST(EngineTexts, ReferenceTextIsWrittenAsJsonText)
{
    // A quote, a backslash and a line break each need escaping in JSON. The parsed text must equal
    // the original exactly.
    const QString text = QStringLiteral("Say \"yes\" \\ no\nthen 你好");
    const QByteArray request = EngineTexts::request(phonextest::params(text), pcmFormat(16000, 1), true, {}, {});
    const QJsonDocument doc = QJsonDocument::fromJson(request);
    ASSERT_TRUE(doc.isObject());
    EXPECT_EQ(doc.object()["request"].toObject()["refText"].toString(), text);
    EXPECT_TRUE(request.contains("你好")); // UTF-8, not escaped
}

TEST(RecorderBuffers, AudioLengthAndWavHeader)
{
    const struct
    {
        int rate, channels;
        qint64 ms, bytes;
    } lengths[] = {{16000, 1, 120000, 3840000}, {16000, 1, 1, 32}, {44100, 2, 10, 1760}, {48000, 1, 3, 288}};
    for (const auto &l : lengths)
        EXPECT_EQ(phonex::PhonexPrivate::audioLength(pcmFormat(l.rate, l.channels), l.ms), l.bytes)
            << l.rate << " " << l.ms;

    const QByteArray header = phonex::WavFile::header(pcmFormat(16000, 1), 32000);
    ASSERT_EQ(header.size(), 44);
    // Reads from the byte position directly, so the checks do not depend on the host's byte order
    // or on alignment.
    auto u32 = [&](int at) { return qFromLittleEndian<quint32>(header.constData() + at); };
    auto u16 = [&](int at) { return qFromLittleEndian<quint16>(header.constData() + at); };
    EXPECT_EQ(header.left(4), "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 + 32000 = 32036.
    EXPECT_EQ(u32(4), 32036u);
    EXPECT_EQ(header.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32(16), 16u);
    EXPECT_EQ(u16(20), 1);
    EXPECT_EQ(u16(22), 1);
    EXPECT_EQ(u32(24), 16000u);
    // Bytes per second: 16000 samples * 1 channel * 2 bytes. That it equals the data length at
    // offset 40 is due to this test using exactly one second of audio.
    EXPECT_EQ(u32(28), 32000u);
    EXPECT_EQ(u16(32), 2);
    EXPECT_EQ(u16(34), 16);
    EXPECT_EQ(header.mid(36, 4), "data");
    EXPECT_EQ(u32(40), 32000u);
}

TEST(ShippedSettings, VersionIniHoldsTheServiceKeysAndNotTestMode)
{
    QSettings ini(QString::fromUtf8(PHONEX_SHIPPED_INI), QSettings::IniFormat);
    // Set before the first value is read, so that the keys and values are decoded as UTF-8.
    ini.setIniCodec("UTF-8");
    const struct
    {
        const char *key;
        const char *value;
    } keys[] = {{"Ssound/AppKey", "k731"},
                {"Ssound/SecretKey", "7e86248ca21fe5405318842b17669b27"},
                {"Ssound/TestAppKey", "w562"},
                {"Ssound/TestSecretKey", "d8e8f539feb8727304f17856e9f31d48"}};
    // A missing key reads as an empty string, so an absent file or entry fails here too.
    for (const auto &k : keys)
        EXPECT_EQ(ini.value(k.key).toString(), k.value) << k.key;
    EXPECT_TRUE(ini.value("Ssound/Server").toString().startsWith("wss://"));
    // A missing TestMode is written as 0 by the voice controllers.
    EXPECT_FALSE(ini.contains("Ssound/TestMode"));
}
