#pragma once

#include <QAudioFormat>
#include <QJsonObject>
#include <QObject>
#include <QString>

class Phonex;

// The speech recorder of a talk's lines, made and set up once with the
// recorder settings and ended with this object. It scores one reading at a
// time, from the microphone (a replay) or from the audio frames fed to it.
// What the recorder reports while a reading starts is that start's answer,
// a refusal inside the call included; what it reports later comes out as
// the reading's result or as an error of the recording. Its log lines keep
// the controller's names, as the talk's log has always been read by them.
class VoiceTalkReading : public QObject
{
    Q_OBJECT
public:
    explicit VoiceTalkReading(QObject *parent = nullptr);
    // Ends the recorder unless its owner has (end).
    ~VoiceTalkReading() override;

    // The device has a microphone.
    static bool microphonePresent();
    // Starts reading the line with the recorder's kind of reading, recording
    // the microphone itself or taking fed frames; false when the recorder
    // refused the start.
    bool start(const QJsonObject &line, int coreType, bool ownMicrophone);
    // The student ends the reading: its score is to come.
    void finish();
    // Drops the reading under way (reading) or the score still to come.
    void abandon(bool reading);
    // Ends the recorder for good: abandons as above and lets the engine go.
    void end(bool reading);
    bool awaitingScore() const { return m_awaitingScore; }
    Phonex *recorder() const { return m_recorder; }

public slots:
    // An audio frame heard in the group: only the student's own (uid empty)
    // is fed; an empty or malformed one is dropped.
    void feed(QString uid, uchar *ptr, uint sampleRate, uint channel, uint timestamp, uint length);

signals:
    // The result of the finished reading, or the recorder gave it up (ok
    // false); message: the score's JSON text.
    void result(bool ok, QString message);
    // The recording of the reading under way failed (Phonex::RecordError).
    void recordError(int type, QString error);

private slots:
    void slotMarkResult(bool ok, QString errstr, QString message);
    void slotRecordError(int type, QString error);

private:
    Phonex *m_recorder = nullptr;
    QAudioFormat m_feedFormat;
    // A finished reading whose score has not come yet.
    bool m_awaitingScore = false;
    // Inside the recorder's start: its reports are answered by the start.
    bool m_starting = false;
    // The recorder refused the start under way.
    bool m_startRefused = false;
    bool m_ended = false;
};
