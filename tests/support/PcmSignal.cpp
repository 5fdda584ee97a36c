/*
 * Builds a signal in memory and turns it into bytes. tone() and silence() append to one sample
 * vector and return the object, so chained calls sound in the order written. wav() takes its data
 * from bytes(), and both write through put(), lowest byte first.
 */
#include "PcmSignal.h"

#include <cmath>

namespace testsupport {

namespace {
void put(std::string &out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
} // namespace

PcmSignal::PcmSignal(int sampleRate, int channels)
    : m_rate(sampleRate)
    , m_channels(channels)
{
}

PcmSignal &PcmSignal::tone(int milliseconds, int amplitude, double hertz)
{
    // A part frame is dropped: 11025 Hz for 1 ms gives 11 frames.
    const long frames = static_cast<long>(m_rate) * milliseconds / 1000;
    for (long i = 0; i < frames; ++i) {
        // Phase starts at zero in each call; amplitude must stay within 32767 to fit the sample.
        const auto v = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hertz * i / m_rate)));
        for (int c = 0; c < m_channels; ++c)
            m_samples.push_back(v);
    }
    return *this;
}

PcmSignal &PcmSignal::silence(int milliseconds)
{
    m_samples.insert(m_samples.end(), static_cast<size_t>(m_rate) * milliseconds / 1000 * m_channels, 0);
    return *this;
}

std::string PcmSignal::bytes() const
{
    std::string out;
    out.reserve(m_samples.size() * 2);
    for (int16_t s : m_samples)
        put(out, static_cast<uint16_t>(s), 2);
    return out;
}

std::string PcmSignal::wav() const
{
    const std::string data = bytes();
    std::string out = "RIFF";
    // The RIFF size leaves out its own 8 leading bytes: 44 - 8 = 36, plus the data.
    put(out, static_cast<uint32_t>(data.size() + 36), 4);
    out += "WAVEfmt ";
    put(out, 16, 4);
    put(out, 1, 2);
    put(out, static_cast<uint32_t>(m_channels), 2);
    put(out, static_cast<uint32_t>(m_rate), 4);
    put(out, static_cast<uint32_t>(m_rate * m_channels * 2), 4);
    put(out, static_cast<uint32_t>(m_channels * 2), 2);
    put(out, 16, 2);
    out += "data";
    put(out, static_cast<uint32_t>(data.size()), 4);
    return out + data;
}

} // namespace testsupport
