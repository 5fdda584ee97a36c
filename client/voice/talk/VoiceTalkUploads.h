#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>

class IKWOResOperator;
class Phonex;
class RecordingUpload;
class VoiceTalkSaves;

// The recordings of a talk's lines on their way to the storage service, each
// with the line it was read for, its score and the talk it belongs to. The
// running talk hears of each that ends. One whose talk ended goes on for a
// bounded time (the late-upload bound) and is then saved for that talk
// through the saves, with the settlement that waited for it; one that runs
// past the bound is dropped with its file. Its log lines keep the
// controller's names, as the talk's log has always been read by them.
class VoiceTalkUploads : public QObject
{
    Q_OBJECT
public:
    // What a recording was read for.
    struct Line
    {
        QString sentenceId;
        bool isTalkEnd = false;
        QJsonObject voiceData;
        // The exercise and the mode of the talk, for a save after its end.
        QJsonObject exerciseData;
        bool localRecordMode = false;
        quint64 talk = 0;
        // The reading that recorded the line: its owner's count of the
        // readings started, so that it tells its own reading's upload from
        // an earlier one's.
        quint64 reading = 0;
    };

    // The saves that the uploads of ended talks go through (not owned).
    explicit VoiceTalkUploads(VoiceTalkSaves *saves, QObject *parent = nullptr);

    // The operator that uploads (not owned).
    void setResOperator(IKWOResOperator *resOperator) { m_resOperator = resOperator; }
    // Writes the recorder's last recording and uploads it for the line
    // (started comes first); false when it could not be written.
    bool upload(Phonex *recorder, const Line &line);
    // A line of the talk is on its way.
    bool lineOnTheWay(quint64 talk) const;
    // The settlement of the talk waits for its line on the way: it follows
    // that line's save after the talk's end. False without such a line.
    bool settleAfterLine(quint64 talk);
    // The running talk ended: its uploads go on for the late-upload bound.
    void talkEnded();
    // How long an upload may go on after its talk ended (60000 ms unless set).
    void setLateUploadMs(int ms) { m_lateUploadMs = ms; }
    // Uploads under way, those of ended talks included.
    int underWay() const { return m_uploading.size(); }

signals:
    // The recording of the line was written to the file and its upload starts.
    void started(const VoiceTalkUploads::Line &line, const QString &wavPath);
    // An upload of the running talk ended; url: the stored file's address
    // when ok.
    void finished(const VoiceTalkUploads::Line &line, bool ok, const QString &url);

private:
    struct Upload
    {
        Line line;
        bool talkOver = false;
        // The talk ended while its settlement waited for this line: it
        // follows this line's save.
        bool settlesAfter = false;
    };

    void uploadFinished(RecordingUpload *upload, bool ok, const QString &url);
    // An upload whose talk ended: saved for that talk when it has ended.
    void finishLateUpload(const Upload &done, bool ok, const QString &url);
    // The settlement of an ended talk after its last line, with its answer.
    void settleLate(const Line &last, const QString &answer);

    VoiceTalkSaves *m_saves = nullptr;
    IKWOResOperator *m_resOperator = nullptr;
    QHash<RecordingUpload *, Upload> m_uploading;
    int m_lateUploadMs = 60000;
};
