#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;

// One row of the learning-materials list: a material file (type icon, name,
// size, and a state area with the download/open button or the progress of
// a running download) or a lesson entry that leads to the lesson's own
// materials. The row never asks the network centre for its state: it
// changes with its own buttons and with the notices the list routes to it.
class LearningFilesItem : public QWidget
{
    Q_OBJECT
public:
    enum Page { ButtonPage = 0, ProgressPage = 1, LessonPage = 2 };
    static constexpr int LessonEntryType = 5;

    // Makes a row; none (and a debug line) for a type outside 1 to 5.
    static LearningFilesItem *createLearningFilesItem(int fileType, const QJsonObject &file, QWidget *parent);

    LearningFilesItem(int fileType, const QJsonObject &file, QWidget *parent = nullptr);

    void setDownloadProgress(int percent);
    // The local file of the material is now dest (the learning-files folder
    // changed); a row that is not downloading tells whether it is there.
    void setDest(const QString &dest);

    // The task object of start and pause alike: {"url", "dest", "id"}.
    QJsonObject downloadTask() const;
    // Size in bytes taken from "materialSize" (megabytes); 64-bit so that
    // files of 2 GB and more are tested against the free space correctly.
    qint64 sizeBytes() const { return m_sizeBytes; }
    QJsonObject file() const { return m_file; }
    QJsonArray materials() const { return m_materials; }

    QLabel *typeIcon() const { return m_typeIcon; }
    QLabel *nameLabel() const { return m_nameLabel; }
    QLabel *sizeLabel() const { return m_sizeLabel; }
    QProgressBar *progressBar() const { return m_progressBar; }
    QPushButton *pauseButton() const { return m_pauseButton; }
    QLabel *percentLabel() const { return m_percentLabel; }
    QPushButton *actionButton() const { return m_actionButton; }
    QPushButton *nextButton() const { return m_nextButton; }
    QStackedWidget *stateStack() const { return m_stateStack; }

    static QString greenButtonStyle();
    static QString greyButtonStyle();

public slots:
    void downloadFinished(bool succeed);
    void downloadPasued();
    void downloadWait();

signals:
    void signalStartDownload(const QJsonObject &downloadFile);
    void signalDownloadPause(const QJsonObject &downloadFile);
    void signalNextBtnClicked(const QJsonArray &nextLessonArray, const QString &lessonName);

protected:
    void paintEvent(QPaintEvent *event) override;

private slots:
    void startDownload();
    void downloadPause();

private:
    QWidget *buildInfoPart();
    QWidget *buildButtonPage();
    QWidget *buildProgressPage();
    QWidget *buildLessonPage();
    bool hasFreeSpace() const;
    void setButtonState(const QString &text, bool enabled, const QString &style);
    // The button under the progress bar pauses, or (paused) resumes.
    void showPaused(bool paused);
    void showToast(const QString &text);

    QLabel *m_typeIcon = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_sizeLabel = nullptr;
    qint64 m_sizeBytes = 0;
    QProgressBar *m_progressBar = nullptr;
    QPushButton *m_pauseButton = nullptr;
    QLabel *m_percentLabel = nullptr;
    QPushButton *m_actionButton = nullptr;
    QPushButton *m_nextButton = nullptr;
    QStackedWidget *m_stateStack = nullptr;
    QMap<int, QString> m_typeNames;
    QJsonObject m_file;
    QJsonArray m_materials;
    // Paused with its progress in sight: the button under the bar resumes.
    bool m_paused = false;
};
