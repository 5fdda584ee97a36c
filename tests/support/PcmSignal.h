#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// 16-bit PCM built piece by piece: tones standing in for speech, and
// silence; interleaved when there are two channels.
class PcmSignal
{
public:
    explicit PcmSignal(int sampleRate = 16000, int channels = 1);

    PcmSignal &tone(int milliseconds, int amplitude, double hertz = 220.0);
    PcmSignal &silence(int milliseconds);

    int sampleRate() const { return m_rate; }
    int channels() const { return m_channels; }
    const std::vector<int16_t> &samples() const { return m_samples; }
    // The samples as little-endian bytes.
    std::string bytes() const;
    // A WAV file of the samples (44-byte header, PCM).
    std::string wav() const;

private:
    int m_rate;
    int m_channels;
    std::vector<int16_t> m_samples;
};

} // namespace testsupport
