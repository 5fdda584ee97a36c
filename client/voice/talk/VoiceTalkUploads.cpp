/*
 * Uploads each recorded line and sees that its result reaches either the running talk or, once
 * that talk is over, the saves. m_uploading is the shared record: upload() adds an entry, and
 * whoever takes it out, the finish or the late-upload timer, is the one that deals with it.
 * talkEnded() switches the entries from the first route to the second and starts their timers.
 * settleAfterLine() has to be called before the entry is taken, as the mark it sets is read from
 * there.
 */
#include "voice/talk/VoiceTalkUploads.h"

#include "voice/talk/VoiceTalkRequests.h"
#include "voice/talk/VoiceTalkSaves.h"

#include "recording/RecordingUpload.h"

#include <QDebug>
#include <QTimer>

VoiceTalkUploads::VoiceTalkUploads(VoiceTalkSaves *saves, QObject *parent)
    : QObject(parent)
    , m_saves(saves)
{
}

bool VoiceTalkUploads::upload(Phonex *recorder, const Line &line)
{
    auto *upload = new RecordingUpload(this);
    upload->setResOperator(m_resOperator);
    if (!upload->save(recorder)) {
        qDebug() << "AVoiceTalkController::uploadWavFile"
                 << "error: save wav file filed.";
        // Nothing is connected or recorded yet, so the object can be deleted at once.
        delete upload;
        return false;
    }
    qDebug() << "AVoiceTalkController::uploadWavFile" << upload->wavPath();
    // Recorded before started is emitted and the upload begins, so that receivers asking
    // lineOnTheWay() count this line and even an immediate finish finds its entry.
    m_uploading.insert(upload, Upload{line, false, false});
    connect(upload, &RecordingUpload::sigUploadFinished, this,
            [this, upload](bool ok, const QString &url) { uploadFinished(upload, ok, url); });
    emit started(line, upload->wavPath());
    upload->upload();
    return true;
}

void VoiceTalkUploads::uploadFinished(RecordingUpload *upload, bool ok, const QString &url)
{
    // One that ran past the late-upload bound was let go already.
    if (!m_uploading.contains(upload))
        return;
    // Taken out before the emit, so that lineOnTheWay() no longer counts this line when the
    // receivers of finished ask.
    const Upload done = m_uploading.take(upload);
    // Deleted later, not now: this runs inside the upload's own signal, and its path is still read
    // below.
    upload->deleteLater();
    qDebug() << "AVoiceTalkController::slotUploadFinished" << ok << upload->wavPath();
    if (done.talkOver)
        finishLateUpload(done, ok, url);
    else
        emit finished(done.line, ok, url);
}

bool VoiceTalkUploads::lineOnTheWay(quint64 talk) const
{
    for (const Upload &upload : m_uploading) {
        if (!upload.talkOver && upload.line.talk == talk)
            return true;
    }
    return false;
}

bool VoiceTalkUploads::settleAfterLine(quint64 talk)
{
    // One entry is marked per call, so a call leads to one settlement at most, even with several
    // lines of the talk under way.
    auto waitedFor = m_uploading.end();
    for (auto it = m_uploading.begin(); it != m_uploading.end(); ++it) {
        if (!it.value().talkOver && it.value().line.talk == talk)
            waitedFor = it;
    }
    if (waitedFor == m_uploading.end())
        return false;
    waitedFor.value().settlesAfter = true;
    return true;
}

void VoiceTalkUploads::talkEnded()
{
    // Uploads still under way keep their recordings and go on for a
    // bounded time: their lines are saved for their talk when they end.
    for (auto it = m_uploading.begin(); it != m_uploading.end(); ++it) {
        // An upload of an earlier talk already has its timer and keeps its first bound.
        if (it.value().talkOver)
            continue;
        it.value().talkOver = true;
        RecordingUpload *upload = it.key();
        // The upload is the timer's context, so its deletion cancels the call. The check inside
        // covers an upload that has finished but is still waiting for its deletion.
        QTimer::singleShot(m_lateUploadMs, upload, [this, upload] {
            if (!m_uploading.contains(upload))
                return;
            const Upload lost = m_uploading.take(upload);
            qWarning() << "AVoiceTalkController: the upload of line" << lost.line.sentenceId << "did not end within"
                       << m_lateUploadMs << "ms after its talk; its recording is dropped";
            // The line itself is not saved here; only the settlement that waited for it goes out,
            // without an answer.
            if (lost.settlesAfter)
                settleLate(lost.line, QString());
            // Stops the upload and removes the file.
            upload->deleteLater();
        });
    }
}

void VoiceTalkUploads::finishLateUpload(const Upload &done, bool ok, const QString &url)
{
    // The talk's window is gone: nothing is shown, and the reply is not
    // waited for. A failed upload still saves the turn, as during the talk.
    const Line &line = done.line;
    qInfo() << "AVoiceTalkController: the upload of line" << line.sentenceId << "ended after its talk, ok:" << ok;
    const QString answer = ok ? VoiceTalkRequests::answerText(url, line.voiceData) : QString();
    const QJsonObject body = VoiceTalkRequests::answerSave(line.exerciseData, line.localRecordMode, answer,
                                                           line.isTalkEnd, false, line.sentenceId);
    // The line goes first: the saves hold a settlement only while a line of its talk is already on
    // its way there.
    m_saves->send(body, line.talk);
    if (done.settlesAfter)
        settleLate(line, answer);
}

void VoiceTalkUploads::settleLate(const Line &last, const QString &answer)
{
    qInfo() << "AVoiceTalkController: the talk ended before its settlement could follow line" << last.sentenceId
            << "- settled now";
    // The settlement belongs to the talk and not to one line, so it carries no sentence id, though
    // its answer is that of the last line.
    const QJsonObject body = VoiceTalkRequests::answerSave(last.exerciseData, last.localRecordMode, answer, true, true,
                                                           QString());
    m_saves->send(body, last.talk);
}
