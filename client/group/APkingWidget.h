#pragma once

#include <trellis/ABaseStyleWidget.h>

#include <QList>
#include <QVariantMap>

class ABorderLabel;
class AEmblemAnimalWidget;
class AProgressBar;
class AnimationNum;
class APngAnimationLabel;
class QLabel;
class QMediaPlayer;

// The live scoreboard of a team competition: one rounded board, the own
// team's half left and the opponent's right, with both teams' emblems, names
// and total scores, one bar per team for the exercise now running that steps
// up behind a "+1" mark per judged answer (shown over its bar while it runs),
// and each exercise's result.
class APkingWidget : public ABaseStyleWidget
{
    Q_OBJECT
public:
    explicit APkingWidget(QWidget *parent = nullptr);

    // Names, total scores, animals and, 500 ms later, the bars' values.
    void setPkData(const QVariantMap &pkData);
    // One exercise's result: "groupScore", "pkGroupScore", "status".
    void updateScore(const QVariantMap &result);
    // One judged answer: "logId", "groupType", "total", "judge".
    void addScore(const QVariantMap &event);
    // A new exercise: both bars empty, nothing queued, no mark shown.
    void resetScore();

    int singlePkStatus() const { return m_status; }
    AProgressBar *ownBar() const { return m_ownBar; }
    AProgressBar *opponentBar() const { return m_opponentBar; }
    APngAnimationLabel *ownCorrectMark() const { return m_ownCorrect; }
    APngAnimationLabel *opponentCorrectMark() const { return m_opponentCorrect; }
    APngAnimationLabel *victoryAnimation() const { return m_victory; }
    APngAnimationLabel *comeOnAnimation() const { return m_comeOn; }
    AEmblemAnimalWidget *ownEmblem() const { return m_ownEmblem; }
    AEmblemAnimalWidget *opponentEmblem() const { return m_opponentEmblem; }
    QLabel *ownName() const { return m_ownName; }
    QLabel *opponentName() const { return m_opponentName; }
    QLabel *ownScore() const { return m_ownScore; }
    QLabel *opponentScore() const { return m_opponentScore; }
    QWidget *vsBadge() const;
    AnimationNum *ownNumber() const { return m_ownNumber; }
    AnimationNum *opponentNumber() const { return m_opponentNumber; }
    QList<int> ownQueue() const { return m_ownQueue; }
    QList<int> opponentQueue() const { return m_opponentQueue; }

    static constexpr int BoardHeight = 92;
    static constexpr int BoardRadius = 20;
    static constexpr int ScorePillWidth = 44;

signals:
    void singlePkFinished();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct Side;
    Side side(int groupType);
    void onCorrectFinished(bool own);
    void onResultAnimationFinished(APngAnimationLabel *label);
    void placeResultAnimations();
    void placeMarks();
    void startMark(APngAnimationLabel *mark);
    void centreOn(QWidget *moving, QWidget *target);

    AEmblemAnimalWidget *m_ownEmblem;
    AEmblemAnimalWidget *m_opponentEmblem;
    QLabel *m_ownName;
    QLabel *m_opponentName;
    QLabel *m_ownScore;
    QLabel *m_opponentScore;
    ABorderLabel *m_vs;
    AProgressBar *m_ownBar;
    AProgressBar *m_opponentBar;
    APngAnimationLabel *m_ownCorrect;
    APngAnimationLabel *m_opponentCorrect;
    AnimationNum *m_ownNumber;
    AnimationNum *m_opponentNumber;
    APngAnimationLabel *m_victory;
    APngAnimationLabel *m_comeOn;
    // The label that shows the victory picture in the current result.
    APngAnimationLabel *m_victoryShown = nullptr;
    QMediaPlayer *m_warmUp;
    int m_status = 1;
    QList<int> m_ownQueue;
    QList<int> m_opponentQueue;
};
