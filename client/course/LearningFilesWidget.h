#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>

class AListWidget;
class LearningFilesItem;
class QStackedWidget;

// The learning-materials tab of the course detail page: course-level
// materials and one entry per lesson that has materials (page 1), one
// lesson's materials (page 2), or a picture when there is nothing (page 0).
// It decides where each file is stored below the application property
// "learningFilesPath" (course folder, lesson folder, every part made a safe
// file-name component), makes those folders before a download starts,
// relays the rows' requests and routes the download notices back to the row
// named by the task's "id". A download keeps the file it began: from its
// start until its end it writes, resumes and is shown where it started, the
// rows made for it later included, whatever the folder setting became.
class LearningFilesWidget : public QWidget
{
    Q_OBJECT
public:
    enum Page { EmptyPage = 0, CoursePage = 1, LessonPage = 2 };

    explicit LearningFilesWidget(QWidget *parent = nullptr);

    void setLearningFiles(const QJsonObject &input);
    // The learning-files folder changed to folder: the rows' files are now
    // below it, but for those of downloads under way (started, waiting,
    // running or paused), which stay where they began.
    void setLearningFolder(const QString &folder);
    int getCurrentIndex() const;
    void setCurrentIndex(int index);

    void onDownloadFinished(bool succeed, const QJsonObject &info);
    void onDownloadPaused(const QJsonObject &info);
    void onDownloadProgress(const QJsonObject &info, int progress, const QString &downloadFileType);
    void onDownloadWait(const QJsonObject &info);

    // The local file of a material: below learningFilesPath, the course
    // folder, the lesson folder (when lessonTitle is not empty) and
    // "fileName.format", each part made a safe file-name component.
    static QString materialPath(const QString &learningFilesPath, const QString &courseName, const QString &lessonTitle,
                                const QString &fileName, const QString &format);
    // The scroll-bar look of the materials lists and the lesson catalogue.
    static QString scrollBarStyleSheet();

    AListWidget *courseList() const { return m_courseList; }
    AListWidget *lessonList() const { return m_lessonList; }
    QWidget *emptyPage() const { return m_emptyPage; }
    QStackedWidget *pages() const { return m_pages; }
    QString courseName() const { return m_courseName; }
    LearningFilesItem *findRow(const QString &id) const;

public slots:
    void lessonReturn();

signals:
    void signalStartDownload(const QJsonObject &downloadFile);
    void signalDownloadPause(const QJsonObject &downloadFile);
    void signalReturn();
    void signalColse(bool close);

protected:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void startDownload(const QJsonObject &downloadFile);
    void nextBtnClicked(const QJsonArray &nextLessonArray, const QString &lessonName);

private:
    AListWidget *makeList(const QString &objectName);
    QJsonObject materialRow(const QJsonObject &material, const QString &lessonTitle, bool nameShared) const;
    void addMaterialRows(AListWidget *list, const QJsonArray &materials, const QString &lessonTitle,
                         const QString &lessonProperty);
    void addMaterialRow(AListWidget *list, const QJsonObject &material, const QString &lessonTitle,
                        const QString &lessonProperty, bool nameShared);
    bool prepareFolders(const QString &lessonFolder);
    // Puts the row's file below folder (rows of materials only), or where
    // its download under way writes it.
    void placeRow(LearningFilesItem *row, const QString &folder) const;
    void showToast(const QString &text);

    AListWidget *m_courseList = nullptr;
    AListWidget *m_lessonList = nullptr;
    QWidget *m_emptyPage = nullptr;
    QStackedWidget *m_pages = nullptr;
    QString m_courseName;
    // Where each download under way writes its file, by the task's "id"
    // (the material's id): from the start asked until its end is told.
    QHash<QString, QString> m_downloadDests;
};
