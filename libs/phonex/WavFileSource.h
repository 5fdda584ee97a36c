#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include "phonex/AudioSource.h"
#include "phonex/WavFile.h"

namespace phonex {

class ChunkDevice;

// Stands in for the microphone: delivers the samples of a WAV file at the
// pace they would be spoken, going active at the start and idle at the end.
class WavFileSource : public AudioSource
{
    Q_OBJECT
public:
    // The file is read at each start; `format` is null when it cannot be read.
    WavFileSource(const QString &path, QObject *parent);
    QIODevice *start() override;
    void stop() override;
    QAudio::State state() const override { return m_state; }
    QAudio::Error error() const override { return m_error; }
    QAudioFormat format() const override { return m_layout.format; }
    // Why the file cannot be used; empty when it can.
    QString problem() const { return m_problem; }

    static constexpr int kTickMs = 20;

private:
    void setState(QAudio::State state);
    void tick();

    QString m_path;
    WavFile::Layout m_layout;
    QString m_problem;
    QFile m_file;
    ChunkDevice *m_device = nullptr;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_delivered = 0;
    QAudio::State m_state = QAudio::StoppedState;
    QAudio::Error m_error = QAudio::NoError;
};

} // namespace phonex
