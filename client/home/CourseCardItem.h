#pragma once

#include "home/CourseCardBaseWidget.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QPointer>

#include <trellis/AHighDefinitionIcon.h>
class APngAnimationLabel;
class CourseCardTitle;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;

// One card of the course page: title, date range and lesson count, the
// teacher photos with names and roles, and the lesson area with the next
// lesson and the live button. A click on the card selects the course.
class CourseCardItem : public CourseCardBaseWidget
{
    Q_OBJECT
public:
    // Pages of the lesson area.
    enum LessonPage { LivePage = 0, LessonTimePage = 1, StatusPage = 2, BlankPage = 3 };

    explicit CourseCardItem(QWidget *parent = nullptr);

    void setCourseData(const QJsonObject &course);
    void setCourseStatus(int status) { m_status = status; }
    int courseStatus() const { return m_status; }
    QJsonArray courseSubjects() const { return m_courseSubjects; }
    QString courseId() const { return m_courseId; }

    // Lesson area.
    void updateLessonInfo(const QJsonObject &lesson);
    void setNextLesson(const QJsonObject &lesson);
    void updateLessonLiveStatus(int live);
    bool isNextLesson(const QString &diyLessonId) const;
    QJsonObject nextLesson() const { return m_nextLesson; }
    qint64 signCloseTime() const { return m_signCloseTime; }

    // Read access for the main window and tests.
    CourseCardTitle *title() const { return m_title; }
    QWidget *header() const { return m_header; }
    QHBoxLayout *teacherRow() const { return m_teacherRow; }
    AHighDefinitionIcon *photoIcon(const QString &key) const { return m_photoIcons.value(key); }
    int photoIconCount() const { return m_photoIcons.size(); }
    QStackedWidget *lessonArea() const { return m_lessonArea; }
    QLabel *nextLessonText() const { return m_nextLessonText; }
    QLabel *lessonTimeText() const { return m_lessonTimeText; }
    QLabel *statusText() const { return m_statusText; }
    QPushButton *liveButton() const { return m_liveButton; }
    QLabel *liveButtonText() const { return m_liveButtonText; }
    APngAnimationLabel *liveIcon() const { return m_liveIcon; }

    // The photo file of a teacher: "<pictureDir>/<safe id+name>.png", the
    // name under which the main window stores the downloaded photo.
    static QString photoPath(const QString &id, const QString &name);

public slots:
    void slotCardClicked();
    void slotDownloadFinished(const QJsonObject &info);
    void onLiveBtnClicked();

signals:
    void sglCourseID(const QString &id);
    void sglAddDot(const QString &et_event, const QString &value);
    void requestForLiving(const QJsonObject &lessonObject);

private:
    enum class Role { Teacher, Tutor };

    void buildHeader(const QJsonObject &course);
    void buildTeacherRow(const QJsonObject &course);
    void fillPersonWidget(QWidget *person, const QString &id, const QString &name, const QString &photo, Role role);
    void buildLessonArea();

    int m_status = -1;
    QString m_courseId;
    QJsonArray m_courseSubjects;
    QMap<QString, int> m_statusTexts;
    QMap<QString, QPointer<AHighDefinitionIcon>> m_photoIcons;

    QWidget *m_header = nullptr;
    CourseCardTitle *m_title = nullptr;
    QHBoxLayout *m_teacherRow = nullptr;

    QStackedWidget *m_lessonArea = nullptr;
    QLabel *m_livePage = nullptr;
    QLabel *m_nextLessonText = nullptr;
    QPushButton *m_liveButton = nullptr;
    APngAnimationLabel *m_liveIcon = nullptr;
    QLabel *m_liveButtonText = nullptr;
    QLabel *m_lessonTimeText = nullptr;
    QLabel *m_statusText = nullptr;
    QLabel *m_blankPage = nullptr;

    QJsonObject m_nextLesson;
    qint64 m_signCloseTime = -1;
};
