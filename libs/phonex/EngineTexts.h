#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QMap>
#include <QString>

#include "phonex/Phonex.h"

namespace phonex {

// The two texts handed to the speech engine: its configuration and the
// request of one evaluation, UTF-8 JSON with the members in a fixed order.
class EngineTexts
{
public:
    static QByteArray configuration(const Phonex::Config &config);
    // An empty warrant id or test mode gives an empty "app" object.
    static QByteArray request(const Phonex::Params &params, const QAudioFormat &format, bool testMode,
                              const QString &studentId, const QString &warrantId);
    // "en.word.score", "en.sent.score", or empty for other values.
    static QString coreTypeName(int coreType);

    static constexpr const char *kVadModel = "vad.0.1.bin";
};

} // namespace phonex
