/*
 * Builds the engine's JSON texts by nesting JsonTextWriter objects: the inner objects are filled
 * first, then copied as text into the root, whose own text is returned. Nothing is kept between
 * calls except the constant table of core type names.
 */
#include "phonex/EngineTexts.h"

#include "phonex/JsonTextWriter.h"

namespace phonex {

QString EngineTexts::coreTypeName(int coreType)
{
    static const QMap<int, QString> names{{Phonex::Word, QStringLiteral("en.word.score")},
                                          {Phonex::Sent, QStringLiteral("en.sent.score")}};
    // QMap::value gives an empty string for a type that is not in the table.
    return names.value(coreType);
}

QByteArray EngineTexts::configuration(const Phonex::Config &config)
{
    JsonTextWriter vad;
    // Dividing by 20.0 keeps the fraction: 50 is written as 2.5.
    vad.add("res", QString::fromLatin1(kVadModel))
        .addDecimal("maxBeginSil", config.maxBeginSil / 20.0)
        .addDecimal("rightMargin", config.rightMargin / 20.0);
    JsonTextWriter root;
    root.add("logLevel", 4)
        .add("logEnable", config.logPath.isEmpty() ? 0 : 1)
        .add("prof", JsonTextWriter().add("output", config.logPath))
        .add("appKey", config.appKey)
        .add("secretKey", config.secretKey)
        .add("cloud", JsonTextWriter().add("server", config.server))
        .add("vad", vad);
    return root.text();
}

QByteArray EngineTexts::request(const Phonex::Params &params, const QAudioFormat &format, bool testMode,
                                const QString &studentId, const QString &warrantId)
{
    JsonTextWriter app;
    // In test mode nothing is added, so the member is written as {}.
    if (!testMode)
        app.add("userId", studentId).add("warrantId", warrantId);
    JsonTextWriter audio;
    audio.add("audioType", QStringLiteral("wav"))
        .add("sampleRate", format.sampleRate())
        .add("channel", format.channelCount())
        .add("sampleBytes", 2);
    JsonTextWriter request;
    request.add("feedback", 0)
        .add("coreType", coreTypeName(params.coreType))
        .add("refText", params.refText)
        .add("rank", 100);
    // The flag and the address go in together or not at all; without comparison neither member
    // appears.
    if (params.enableCompareAudio)
        request.add("enableCompareAudio", 1).add("std_audio_url", params.stdAudioUrl);
    JsonTextWriter root;
    root.add("coreProvideType", QStringLiteral("cloud"))
        .add("app", app)
        .add("audio", audio)
        .add("vad", JsonTextWriter().add("vadEnable", params.vadEnable ? 1 : 0))
        .add("request", request);
    return root.text();
}

} // namespace phonex
