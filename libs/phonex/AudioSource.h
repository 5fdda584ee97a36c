#pragma once

#include <QAudio>
#include <QAudioFormat>
#include <QObject>

class QIODevice;

namespace phonex {

// Where a recording's audio comes from: the microphone, or a WAV file read
// at its audio's pace. Both report the states and errors of an audio input.
class AudioSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Starts delivering; the device whose readyRead tells of new audio, or
    // null when nothing could be opened.
    virtual QIODevice *start() = 0;
    virtual void stop() = 0;
    virtual QAudio::State state() const = 0;
    virtual QAudio::Error error() const = 0;
    virtual QAudioFormat format() const = 0;

signals:
    void stateChanged(QAudio::State state);
};

} // namespace phonex
