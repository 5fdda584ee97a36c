#pragma once

#include <QJsonObject>
#include <QMap>
#include <QWidget>

class AllCourseCardWidget;
class CourseCombox;
class QScrollArea;
class QVBoxLayout;

// The course page of the main window: the title "我的课程", the status and
// subject filters and the scrolled grid of the student's course cards.
class AllCourseWidget : public QWidget
{
    Q_OBJECT
public:
    explicit AllCourseWidget(QWidget *parent = nullptr);

    void setCourseList(const QJsonObject &data);
    void forcedUpdatingCourseCardLessonInfo(const QString &courseId, const QJsonObject &lesson);
    bool updateLessonLiveStatus(const QString &courseId, const QString &diyLessonId, int live);
    bool isCourseActive(const QString &courseId) const;
    void resetFilters();
    void setScrollValue(int value);

    // Width of the card grid (without its 16-pixel reserve) that fits a page
    // of the given width: whole cards of 432 pixels, 16 apart.
    static int gridWidthFor(int pageWidth);

    AllCourseCardWidget *cardGrid() const { return m_cardGrid; }
    QScrollArea *scrollArea() const { return m_scrollArea; }
    CourseCombox *statusCombo() const { return m_statusCombo; }
    CourseCombox *subjectCombo() const { return m_subjectCombo; }
    QVBoxLayout *pageLayout() const { return m_pageLayout; }
    QString statusFilter() const { return m_statusFilter; }
    QString subjectFilter() const { return m_subjectFilter; }

public slots:
    void courseStatusButtonClicked(const QString &status);
    void courseStyleButtonClicked(const QString &subject);
    void resizeLayout(int w);

signals:
    void sglCourseID(const QString &id);
    void requestForLivingSignal(const QJsonObject &lessonObject);
    void sglAddDot(const QString &et_event, const QString &value);
    void signalDownloadFinished(const QJsonObject &info);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QMap<QString, int> m_statusValues;
    AllCourseCardWidget *m_cardGrid = nullptr;
    QScrollArea *m_scrollArea = nullptr;
    QString m_statusFilter;
    QString m_subjectFilter;
    CourseCombox *m_statusCombo = nullptr;
    CourseCombox *m_subjectCombo = nullptr;
    QVBoxLayout *m_pageLayout = nullptr;
};
