#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ssound/EvaluationRequest.h"

namespace ssoundengine {

// Scores one evaluation's audio in 20-ms frames: voice activity by frame
// energy, the voice-activity reports, and the final document. Plain and
// single-threaded; its output depends only on the bytes and the request,
// never on how the bytes are cut into chunks.
class SpeechScorer
{
public:
    SpeechScorer(const EvaluationRequest &request, int maxBeginSilFrames, int rightMarginFrames);

    // Takes audio; appends the voice-activity reports it gives to `messages`.
    void feed(const uint8_t *data, size_t size, std::vector<std::string> *messages);
    // The final document for the audio so far.
    std::string finish() const;

    int64_t bytesReceived() const { return m_bytesReceived; }

    // Frame level thresholds (dB of the frame's RMS over 16-bit samples).
    static constexpr double kVoicedDb = 40.0; // RMS 100 of 32767
    static constexpr int kOnsetFrames = 3;    // voiced frames that begin speech
    static constexpr int kReportFrames = 5;   // one report per 100 ms
    static constexpr int kPauseFrames = 15;   // a pause inside speech: 300 ms

private:
    enum class Phase { BeforeSpeech, InSpeech, Frozen };

    void analyseFrame(const int16_t *samples, size_t count, std::vector<std::string> *messages);
    void report(int status, std::vector<std::string> *messages);

    EvaluationRequest m_request;
    int m_maxBeginSil;
    int m_rightMargin;
    size_t m_frameBytes;

    std::vector<uint8_t> m_pending; // bytes of a frame not yet complete
    int64_t m_bytesReceived = 0;

    Phase m_phase = Phase::BeforeSpeech;
    int m_finalStatus = -1; // 2 or 3 once frozen
    int m_frames = 0;       // frames analysed (up to the freeze)
    int m_voicedRun = 0;
    int m_onset = -1;
    int m_lastVoiced = -1;
    int m_silenceRun = 0;
    int m_pauses = 0;
    std::vector<uint8_t> m_voiced; // per analysed frame
    std::vector<float> m_db;       // per analysed frame

    double m_windowSquares = 0; // sum of squares over the report window
    size_t m_windowSamples = 0;
    bool m_windowVoiced = false;
    int m_windowFrames = 0;
};

} // namespace ssoundengine
