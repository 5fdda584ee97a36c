#pragma once

#include <QVariantMap>
#include <QWidget>

class ABorderLabel;
class AColorLightWidget;
class ATeamWidget;
class QMediaPlayer;
class QParallelAnimationGroup;
class QPropertyAnimation;
class QStackedWidget;

// The matching of a team competition: the own card pops up and gets its
// animal, the opponent card comes in while masks, lights and the letters V
// and S sweep in, the opponent is revealed and everything slides out. Each
// show plays the whole sequence.
class AOrganizeTeamWidget : public QWidget
{
    Q_OBJECT
public:
    explicit AOrganizeTeamWidget(QWidget *parent = nullptr);

    // "groupName", "groupIconName", "pkGroupName", "pkGroupIconName".
    void setGroupPkInfo(const QVariantMap &info);
    // The pauses before the opponent search (2000 ms) and before the exit
    // (3000 ms).
    void setPauses(int beforeSearchMs, int beforeExitMs);

    ATeamWidget *ownCard() const { return m_own; }
    ATeamWidget *opponentCard() const { return m_opponent; }
    AColorLightWidget *blueLight() const { return m_blueLight; }
    AColorLightWidget *redLight() const { return m_redLight; }
    ABorderLabel *blueMask() const { return m_blueMask; }
    ABorderLabel *redMask() const { return m_redMask; }
    ABorderLabel *letterV() const { return m_v; }
    ABorderLabel *letterS() const { return m_s; }

signals:
    void sigPkStarted();
    void sigPkFinished();
    void sigPkAnimationFinished();

public slots:
    void onReduceAnimationFinished();
    void onMyAnimalAnimationFinished();
    void onGroupTeamFinished();
    void onPngAnimationFinished();
    void onAnimalAnimationFinished();
    void onTeamAnimationFinished();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString ownAnimal() const;
    QPropertyAnimation *posAnimation(QWidget *target, QObject *parent);

    QVariantMap m_info;
    ABorderLabel *m_blueMask;
    ABorderLabel *m_redMask;
    AColorLightWidget *m_blueLight;
    AColorLightWidget *m_redLight;
    ABorderLabel *m_v;
    ABorderLabel *m_s;
    ATeamWidget *m_own;
    QStackedWidget *m_gap;
    ATeamWidget *m_opponent;
    QList<QMediaPlayer *> m_warmUps;
    QPropertyAnimation *m_blueSlide;
    QPropertyAnimation *m_redSlide;
    QParallelAnimationGroup *m_maskEntry;
    QPropertyAnimation *m_ownMove;
    QPropertyAnimation *m_gapMove;
    QPropertyAnimation *m_opponentMove;
    QParallelAnimationGroup *m_cards;
    QPropertyAnimation *m_vFlight;
    QPropertyAnimation *m_sFlight;
    QParallelAnimationGroup *m_letters;
    QParallelAnimationGroup *m_exit;
    int m_searchPause = 2000;
    int m_exitPause = 3000;
};
