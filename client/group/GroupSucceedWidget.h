#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QWidget>

class GroupLabel;
class QParallelAnimationGroup;
class QSequentialAnimationGroup;

// The group-formed page: the local student in the middle with up to four
// teammates around, who then fly into the local student while that slot
// swells and shrinks into the centre.
class GroupSucceedWidget : public QWidget
{
    Q_OBJECT
public:
    explicit GroupSucceedWidget(QWidget *parent = nullptr);

    // Teammates' info objects ("qvzStudentId", "studentName"); the first
    // four find a slot.
    void setGroupInfo(const QJsonArray &members);
    void startCompose();

    GroupLabel *localSlot() const { return m_local; }
    // Left-outer, left-inner, right-inner, right-outer.
    QList<GroupLabel *> teammateSlots() const { return m_teammates; }

public slots:
    void slotDownloadFinished(bool bSucceed, QJsonObject info);

signals:
    void sigComposeFinished();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    GroupLabel *m_local;
    QList<GroupLabel *> m_teammates;
    QSequentialAnimationGroup *m_compose;
    QParallelAnimationGroup *m_gather;
};
