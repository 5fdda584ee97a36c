#pragma once

#include <QJsonObject>
#include <QWidget>

class APngAnimationLabel;
class QLabel;
class QPushButton;
class QStackedWidget;

// One row of a course's lesson catalogue: number, date and weekday, name,
// the lesson's segments with times and persons, and a status area with a
// status text, the live button or the replay button.
class LessonItemWidget : public QWidget
{
    Q_OBJECT
public:
    enum StatusPage { TextPage = 0, LivePage = 1, ReplayPage = 2 };

    explicit LessonItemWidget(QWidget *parent = nullptr);
    ~LessonItemWidget() override;

    void setLessonData(const QJsonObject &lesson);
    void setLiveStatus(int status);
    void setUserCourseStatus(int status);
    int getLiveStatus() const { return m_liveStatus; }
    void setAnchorVisible(bool visible);

    qint64 signCloseTime() const { return m_signCloseTime; }
    QStackedWidget *statusStack() const { return m_statusStack; }
    QLabel *statusLabel() const { return m_statusLabel; }
    QLabel *livingLabel() const { return m_livingLabel; }
    QPushButton *liveButton() const { return m_liveButton; }
    QPushButton *replayButton() const { return m_replayButton; }
    APngAnimationLabel *livingIcon() const { return m_livingIcon; }
    QWidget *anchorFrame() const { return m_anchorFrame; }
    QWidget *background() const { return m_background; }

    // Weekday text shown for a short weekday name of the locale; empty for
    // a name that is not in the table.
    static QString weekdayText(const QString &shortName);

signals:
    void addDotSignal(const QString &et_event, const QString &value);
    void requestForLiving(const QJsonObject &lessonObject);
    void requestForReplay(const QJsonObject &lessonObject);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private slots:
    void onLivingBtnClicked();

private:
    enum class Segment { Review, Core, Tutoring };

    void buildRow();
    void buildAnchorFrame(const QString &lessonNum);
    QWidget *makeSegmentCell(Segment segment, qint64 start, qint64 end, const QString &person) const;

    QWidget *m_background = nullptr;
    QWidget *m_anchorFrame = nullptr;
    QPushButton *m_replayButton = nullptr;
    QPushButton *m_liveButton = nullptr;
    QLabel *m_livingLabel = nullptr;
    QLabel *m_statusLabel = nullptr;
    QStackedWidget *m_statusStack = nullptr;
    int m_frozenStatus = 0;
    QJsonObject m_lesson;
    int m_liveStatus = 7;
    APngAnimationLabel *m_livingIcon = nullptr;
    qint64 m_signCloseTime = -1;
    QString m_numberFamily;
    QString m_textFamily;
};
