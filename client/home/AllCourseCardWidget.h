#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QWidget>

class AFlowLayout;
class CourseCardItem;

// The scrolled content of the course page: a flowing grid of course cards,
// filled from the course list, filtered by status and subject, with the
// footer line "没有更多课程了" under the last row.
class AllCourseCardWidget : public QWidget
{
    Q_OBJECT
public:
    explicit AllCourseCardWidget(QWidget *parent = nullptr);

    void setCourseList(const QJsonObject &data);
    void setFilter(const QString &status, const QString &subject);
    void setStatusMap(const QMap<QString, int> &map);
    void setViewportHeight(int height);

    void forcedUpdatingCourseCardLessonInfo(const QString &courseId, const QJsonObject &lesson);
    bool updateLessonLiveStatus(const QString &courseId, const QString &diyLessonId, int live);
    bool isCourseActive(const QString &courseId) const;

    QList<CourseCardItem *> cards() const { return m_cards; }
    CourseCardItem *findCard(const QString &courseId) const;
    QString footerText() const { return m_footerText; }
    QString statusFilter() const { return m_statusFilter; }
    QString subjectFilter() const { return m_subjectFilter; }
    // Where the footer text is painted (widget coordinates).
    QRect footerTextRect() const;

public slots:
    void resizeWidget(int height);

signals:
    void sglCourseID(const QString &courseId);
    void requestForLivingSignal(const QJsonObject &lessonObject);
    void sglAddDot(const QString &et_event, const QString &value);
    void signalDownloadFinished(const QJsonObject &info);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The height for the cards and the end line, and the line's place.
    void updateHeight();

    // False when the widget was deleted while the fill let events through.
    bool fillCourseList(const QJsonObject &data);
    CourseCardItem *addCard();
    void wire(CourseCardItem *card);
    void unwire(CourseCardItem *card);
    bool passesFilter(CourseCardItem *card);

    AFlowLayout *m_flowLayout = nullptr;
    QMap<QString, int> m_statusValues;
    QList<CourseCardItem *> m_cards;
    QString m_footerText;
    QString m_statusFilter;
    QString m_subjectFilter;
    int m_viewportHeight = 0;
    int m_contentHeight = 0;
    // The end line's top; until the first height, kFooterOffset over the bottom.
    int m_footerTop = -1;
    bool m_filling = false;
    bool m_hasPending = false;
    QJsonObject m_pendingList;
};
