/*
 * Declares an audio source that puts a QAudioInput, opened for a given device and format, behind
 * the AudioSource interface.
 */
#pragma once

#include <QAudioDeviceInfo>

#include "phonex/AudioSource.h"

class QAudioInput;

namespace phonex {

// The default microphone through Qt's audio input.
class MicrophoneSource : public AudioSource
{
    Q_OBJECT
public:
    MicrophoneSource(const QAudioDeviceInfo &device, const QAudioFormat &format, QObject *parent);
    QIODevice *start() override;
    void stop() override;
    QAudio::State state() const override;
    QAudio::Error error() const override;
    QAudioFormat format() const override;

private:
    // Created with this object as its QObject parent, which deletes it.
    QAudioInput *m_input = nullptr;
};

} // namespace phonex
