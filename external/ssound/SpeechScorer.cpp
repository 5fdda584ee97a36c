#include "ssound/SpeechScorer.h"

#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace ssoundengine {

namespace {

double levelDb(double meanSquare)
{
    const double rms = std::sqrt(meanSquare);
    return rms < 1.0 ? 0.0 : 20.0 * std::log10(rms);
}

// 0..100 over the level: 30 dB and below is 0, 90 dB is 100.
int intensity(double db)
{
    return std::clamp(static_cast<int>(std::lround((db - 30.0) * 100.0 / 60.0)), 0, 100);
}

int percent(double v)
{
    return std::clamp(static_cast<int>(std::lround(v)), 0, 100);
}

// Expected voiced time of a word: 150 ms plus 40 ms per letter.
double expectedMs(int weight)
{
    return 150.0 + 40.0 * weight;
}

// Loudness score of a mean voiced level: 40 dB gives 0, 65 dB and above 100.
double loudnessOf(double meanDb)
{
    return std::clamp((meanDb - 40.0) * 100.0 / 25.0, 0.0, 100.0);
}

std::string compact(const Json::Value &value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}

} // namespace

SpeechScorer::SpeechScorer(const EvaluationRequest &request, int maxBeginSilFrames, int rightMarginFrames)
    : m_request(request)
    , m_maxBeginSil(maxBeginSilFrames)
    , m_rightMargin(rightMarginFrames)
    , m_frameBytes(static_cast<size_t>(request.sampleRate / 50) * request.channels * 2)
{
}

void SpeechScorer::feed(const uint8_t *data, size_t size, std::vector<std::string> *messages)
{
    m_bytesReceived += static_cast<int64_t>(size);
    std::vector<int16_t> samples(m_frameBytes / 2);
    size_t offset = 0;
    if (!m_pending.empty()) {
        const size_t take = std::min(size, m_frameBytes - m_pending.size());
        m_pending.insert(m_pending.end(), data, data + take);
        offset = take;
        if (m_pending.size() < m_frameBytes)
            return;
        std::memcpy(samples.data(), m_pending.data(), m_frameBytes);
        analyseFrame(samples.data(), samples.size(), messages);
        m_pending.clear();
    }
    while (size - offset >= m_frameBytes) {
        std::memcpy(samples.data(), data + offset, m_frameBytes);
        analyseFrame(samples.data(), samples.size(), messages);
        offset += m_frameBytes;
    }
    m_pending.assign(data + offset, data + size);
}

void SpeechScorer::analyseFrame(const int16_t *samples, size_t count, std::vector<std::string> *messages)
{
    if (m_phase == Phase::Frozen)
        return;
    double squares = 0;
    for (size_t i = 0; i < count; ++i)
        squares += static_cast<double>(samples[i]) * samples[i];
    const double db = levelDb(squares / static_cast<double>(count));
    const bool voiced = db >= kVoicedDb;
    const int frame = m_frames++;
    m_voiced.push_back(voiced ? 1 : 0);
    m_db.push_back(static_cast<float>(db));
    m_windowSquares += squares;
    m_windowSamples += count;
    m_windowVoiced = m_windowVoiced || voiced;
    ++m_windowFrames;

    int terminal = -1;
    if (m_phase == Phase::BeforeSpeech) {
        m_voicedRun = voiced ? m_voicedRun + 1 : 0;
        if (m_voicedRun >= kOnsetFrames) {
            m_phase = Phase::InSpeech;
            m_onset = frame - kOnsetFrames + 1;
            m_lastVoiced = frame;
        } else if (m_request.vadEnable && m_maxBeginSil > 0 && m_frames >= m_maxBeginSil) {
            terminal = 3;
        }
    } else if (voiced) {
        if (m_silenceRun >= kPauseFrames)
            ++m_pauses;
        m_silenceRun = 0;
        m_lastVoiced = frame;
    } else {
        ++m_silenceRun;
        if (m_request.vadEnable && m_rightMargin > 0 && m_silenceRun >= m_rightMargin)
            terminal = 2;
    }

    if (terminal >= 0) {
        m_phase = Phase::Frozen;
        m_finalStatus = terminal;
        report(terminal, messages);
    } else if (m_windowFrames == kReportFrames) {
        report(m_phase == Phase::InSpeech && m_windowVoiced ? 1 : 0, messages);
    }
}

void SpeechScorer::report(int status, std::vector<std::string> *messages)
{
    if (m_request.vadEnable) {
        const double db = m_windowSamples ? levelDb(m_windowSquares / static_cast<double>(m_windowSamples)) : 0.0;
        Json::Value message(Json::objectValue);
        message["vad_status"] = status;
        message["sound_intensity"] = intensity(db);
        message["sound_db"] = static_cast<int>(std::lround(db));
        messages->push_back(compact(message));
    }
    m_windowSquares = 0;
    m_windowSamples = 0;
    m_windowVoiced = false;
    m_windowFrames = 0;
}

std::string SpeechScorer::finish() const
{
    const std::vector<std::string> words = splitWords(m_request.refText);
    std::vector<int> weights;
    double expectedTotal = 0;
    int weightTotal = 0;
    for (const std::string &w : words) {
        weights.push_back(std::max(1, wordWeight(w)));
        weightTotal += weights.back();
        expectedTotal += expectedMs(weights.back());
    }
    if (words.empty())
        expectedTotal = expectedMs(4);

    const bool spoke = m_onset >= 0;
    const int spanFrames = spoke ? m_lastVoiced - m_onset + 1 : 0;
    int voicedFrames = 0;
    double voicedDb = 0;
    for (int f = std::max(0, m_onset); spoke && f <= m_lastVoiced; ++f)
        if (m_voiced[f]) {
            ++voicedFrames;
            voicedDb += m_db[f];
        }

    double integrity = 0, fluency = 0, loudness = 0, overall = 0;
    if (voicedFrames > 0) {
        integrity = 100.0 * std::min(1.0, voicedFrames * 20.0 / (0.7 * expectedTotal));
        fluency = 100.0 * voicedFrames / spanFrames - 10.0 * m_pauses;
        const double spanMs = spanFrames * 20.0;
        if (spanMs > 3.0 * expectedTotal)
            fluency *= 3.0 * expectedTotal / spanMs;
        fluency = std::clamp(fluency, 0.0, 100.0);
        loudness = loudnessOf(voicedDb / voicedFrames);
        overall = 0.5 * integrity + 0.3 * fluency + 0.2 * loudness;
    }

    Json::Value wordList(Json::arrayValue);
    int weightBefore = 0;
    for (size_t i = 0; i < words.size(); ++i) {
        // Each word gets a slice of the speech, in proportion to its letters.
        const int begin = spoke ? m_onset
                                      + static_cast<int>(static_cast<int64_t>(spanFrames) * weightBefore / weightTotal)
                                : 0;
        weightBefore += weights[i];
        const int end = spoke
                            ? m_onset + static_cast<int>(static_cast<int64_t>(spanFrames) * weightBefore / weightTotal)
                            : 0;
        int v = 0;
        double db = 0;
        for (int f = begin; f < end; ++f)
            if (m_voiced[f]) {
                ++v;
                db += m_db[f];
            }
        double score = 0;
        if (v > 0) {
            const double wordIntegrity = 100.0 * std::min(1.0, v * 20.0 / (0.7 * expectedMs(weights[i])));
            score = 0.5 * wordIntegrity + 0.3 * fluency + 0.2 * loudnessOf(db / v);
        }
        Json::Value item(Json::objectValue);
        item["word"] = words[i];
        item["score"] = percent(score);
        item["begin_ms"] = begin * 20;
        item["end_ms"] = end * 20;
        wordList.append(item);
    }

    Json::Value result(Json::objectValue);
    result["method"] = "energy-vad";
    result["coreType"] = m_request.coreType;
    result["overall"] = percent(overall);
    result["integrity"] = percent(integrity);
    result["fluency"] = percent(fluency);
    result["loudness"] = percent(loudness);
    const int64_t bytesPerSecond = static_cast<int64_t>(m_request.sampleRate) * m_request.channels * 2;
    result["audio_ms"] = static_cast<Json::Int64>(m_bytesReceived * 1000 / bytesPerSecond);
    result["speech_begin_ms"] = spoke ? m_onset * 20 : 0;
    result["speech_end_ms"] = spoke ? (m_lastVoiced + 1) * 20 : 0;
    result["voiced_ms"] = voicedFrames * 20;
    result["pauses"] = m_pauses;
    result["vad_status"] = m_finalStatus >= 0 ? m_finalStatus : (spoke ? 1 : 0);
    result["words"] = wordList;

    Json::Value document(Json::objectValue);
    document["eof"] = 1;
    document["refText"] = m_request.refText;
    document["result"] = result;
    return compact(document);
}

} // namespace ssoundengine
