/*
 * Forwards the AudioSource calls to a QAudioInput made in the constructor and passes its state
 * changes on as the source's own signal.
 */
#include "phonex/MicrophoneSource.h"

#include <QAudioInput>

namespace phonex {

MicrophoneSource::MicrophoneSource(const QAudioDeviceInfo &device, const QAudioFormat &format, QObject *parent)
    : AudioSource(parent)
    , m_input(new QAudioInput(device, format, this))
{
    connect(m_input, &QAudioInput::stateChanged, this, &AudioSource::stateChanged);
}

QIODevice *MicrophoneSource::start()
{
    // The device belongs to QAudioInput: callers read from it but must not delete it.
    return m_input->start();
}
void MicrophoneSource::stop()
{
    m_input->stop();
}
QAudio::State MicrophoneSource::state() const
{
    return m_input->state();
}
QAudio::Error MicrophoneSource::error() const
{
    return m_input->error();
}
QAudioFormat MicrophoneSource::format() const
{
    return m_input->format();
}

} // namespace phonex
