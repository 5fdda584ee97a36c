#pragma once

#include <QPoint>
#include <QWidget>

class ABorderLabel;
class ATeamNameWidget;
class QLabel;
class QParallelAnimationGroup;
class QPropertyAnimation;

// One team card of the matching: emblem, animal, "?" mark and name tag, with
// its pop, animal drop and shake animations.
class ATeamWidget : public QWidget
{
    Q_OBJECT
public:
    // flag: 1 the own team, 0 the opponent (kept only).
    explicit ATeamWidget(int flag, QWidget *parent = nullptr);
    ~ATeamWidget() override;

    void setEmblemImage(const QString &path);
    void setAnimalImage(const QString &path);
    void setTeamName(const QString &name);
    void setMyGroupTagVisible(bool visible);
    void startPop();
    void showAnimal(const QString &path);
    // true: the right shake; false: the left shake with the "?" mark.
    void startShake(bool right);
    void stopShake(bool right);
    void restorePosition();

    int flag() const { return m_flag; }
    ABorderLabel *emblem() const { return m_emblem; }
    ABorderLabel *animal() const { return m_animal; }
    QLabel *questionMark() const { return m_question; }
    ATeamNameWidget *nameTag() const { return m_nameTag; }

signals:
    void sigReduceAnimationFinished();
    void sigAnimalAnimationFinished();
    void sigTeamAnimationFinished();

protected:
    void showEvent(QShowEvent *event) override;

private:
    int m_flag;
    ABorderLabel *m_emblem;
    QLabel *m_question;
    ABorderLabel *m_animal;
    ATeamNameWidget *m_nameTag;
    QPropertyAnimation *m_pop;
    QParallelAnimationGroup *m_popGroup;
    QPropertyAnimation *m_drop;
    QPropertyAnimation *m_rightShake;
    QPropertyAnimation *m_leftShake;
    QPoint m_position;
};
