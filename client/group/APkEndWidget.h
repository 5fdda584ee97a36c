#pragma once

#include <trellis/ABaseStyleWidget.h>

#include <QList>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>

class AGoldAnimationWidget;
class APkResultWidget;
class AScatterFlowers;
class GroupLabel;
class QLabel;
class QMediaPlayer;

// The final result of a team competition over the classroom: the result
// page, a summary line and the five members of the own group over whom gold
// falls once the gold box is opened. It closes and deletes itself a while
// after the local student's "+N" has gone, or as long after the gold box
// came up when the student leaves it shut: it never stays over the
// classroom waiting for a click.
class APkEndWidget : public ABaseStyleWidget
{
    Q_OBJECT
public:
    explicit APkEndWidget(QWidget *parent = nullptr);

    // The reply's "data": "totalResult" ("status", "content"), "score",
    // "totalScore"; the team from the application property "groupInfo".
    void setPkResult(const QVariantMap &result);
    // The teammates other than the local student ("qvzStudentId", "studentName").
    void setStudentInfo(const QVariantList &members);
    // How long the popup stays after the local student's "+N" (ms, 5000).
    void setCloseDelay(int ms) { m_closeDelay = ms; }
    // How long the gold box waits for the student's click before the popup
    // closes (ms, 5000).
    void setUnopenedWait(int ms) { m_unopenedWait = ms; }

    APkResultWidget *resultPage() const { return m_result; }
    QLabel *summary() const { return m_summary; }
    GroupLabel *slot(int index) const { return m_slots.value(index); }
    AGoldAnimationWidget *goldAnimation(int index) const { return m_golds.value(index); }
    // The flowers until they have fallen (then null).
    AScatterFlowers *flowers() const;

public slots:
    void onResultAnimationFinished();
    void onGoldAddFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void onAppearFinished();
    void placeGoldAnimations();
    void closeIn(int ms);

    APkResultWidget *m_result;
    QLabel *m_summary;
    QList<GroupLabel *> m_slots;
    QList<AGoldAnimationWidget *> m_golds;
    QPointer<AScatterFlowers> m_flowers;
    QMediaPlayer *m_warmUp;
    int m_status = 1;
    int m_closeDelay = 5000;
    int m_unopenedWait = 5000;
    // The one pending close: re-armed by each step of the sequence.
    QTimer m_closeTimer;
};
