/*
 * Feeds the samples of a WAV file to a ChunkDevice at the speed of the recording. The layout is
 * read once, in the constructor; start() reopens the file at the first sample and restarts the
 * clock, and each tick pushes what the elapsed time has made due. After the last sample the state
 * turns idle, but the file and the device stay open until stop().
 */
#include "phonex/WavFileSource.h"

#include "phonex/ChunkDevice.h"

namespace phonex {

WavFileSource::WavFileSource(const QString &path, QObject *parent)
    : AudioSource(parent)
    , m_path(path)
    , m_device(new ChunkDevice(this))
    , m_timer(this)
{
    // A failed read can leave a format behind; clearing it makes start() refuse the file.
    if (!WavFile::read(m_path, &m_layout, &m_problem))
        m_layout = WavFile::Layout();
    m_timer.setInterval(kTickMs);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &WavFileSource::tick);
}

QIODevice *WavFileSource::start()
{
    stop();
    m_error = QAudio::NoError;
    m_file.setFileName(m_path);
    if (!m_layout.format.isValid() || !m_file.open(QIODevice::ReadOnly) || !m_file.seek(m_layout.dataOffset)) {
        m_file.close();
        m_error = QAudio::OpenError;
        m_state = QAudio::StoppedState;
        // Emitted directly, because stop() has already set this state and setState() would swallow
        // the signal, leaving listeners unaware of the failure.
        emit stateChanged(m_state);
        return nullptr;
    }
    m_device->open(QIODevice::ReadOnly);
    m_delivered = 0;
    m_clock.start();
    m_timer.start();
    setState(QAudio::ActiveState);
    return m_device;
}

void WavFileSource::stop()
{
    m_timer.stop();
    m_file.close();
    m_device->clear();
    m_device->close();
    setState(QAudio::StoppedState);
}

void WavFileSource::setState(QAudio::State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void WavFileSource::tick()
{
    const qint64 frame = m_layout.format.bytesPerFrame();
    // The clock gives milliseconds, the format wants microseconds. At 16000 Hz mono, 50 ms make
    // 1600 bytes due, pushed below as 640, 640 and 320.
    qint64 due = m_layout.format.bytesForDuration(m_clock.elapsed() * 1000);
    due = qMin(due - due % frame, m_layout.dataBytes);
    // Delivered in periods of one tick, as an audio input does, also when
    // the timer fell behind; a reader may stop the source in between.
    const qint64 period = qMax<qint64>(frame, m_layout.format.bytesForDuration(kTickMs * 1000));
    while (m_state == QAudio::ActiveState && due > m_delivered) {
        const qint64 wanted = qMin(period, due - m_delivered);
        const QByteArray bytes = m_file.read(wanted);
        // A file that shrank while being read ends there.
        m_delivered = bytes.size() < wanted ? m_layout.dataBytes : m_delivered + bytes.size();
        m_device->push(bytes);
    }
    if (m_delivered >= m_layout.dataBytes && m_state == QAudio::ActiveState) {
        m_timer.stop();
        setState(QAudio::IdleState);
    }
}

} // namespace phonex
