#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

class IKWOResOperator;
class Phonex;

// One recording on its way to the storage service: the recorder's audio of
// its last evaluation written as a WAV file of a name of its own in the
// user's private recording folder (mode 0600), uploaded through the resource
// operator, and deleted once the upload has ended, whether it worked or not,
// or when the object goes first.
class RecordingUpload : public QObject
{
    Q_OBJECT
public:
    explicit RecordingUpload(QObject *parent = nullptr);
    // An upload still under way is asked to stop and its file removed:
    // nobody will hand the recording on any more.
    ~RecordingUpload() override;

    // The operator that uploads: the network centre's unless set (not owned).
    void setResOperator(IKWOResOperator *resOperator) { m_resOperator = resOperator; }
    IKWOResOperator *resOperator();

    // Writes the file; false when it could not be written.
    bool save(Phonex *recorder);
    // Uploads the file written last; sigUploadFinished follows.
    void upload();
    // Asks the operator to stop this file's upload (its result may still come).
    void stopUpload();

    QString wavPath() const { return m_wavPath; }
    bool isUploading() const { return m_uploading; }

signals:
    // url: the stored file's address when ok.
    void sigUploadFinished(bool ok, QString url);

private slots:
    void slotUploadFinished(bool bSucceed, QJsonObject jsonInfo);

private:
    IKWOResOperator *m_resOperator = nullptr;
    QPointer<QObject> m_resObject;
    QString m_wavPath;
    bool m_uploading = false;
};
