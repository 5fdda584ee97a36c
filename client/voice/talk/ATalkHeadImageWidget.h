#pragma once

#include <trellis/ABaseStyleWidget.h>

#include <QVariantMap>

class AHighDefinitionIcon;
class APngAnimationLabel;
class QLabel;
class QStackedWidget;

// The avatar of one dialogue line: a round photo, the player's name under
// it and a state badge in a corner that shows the speaking animation, the
// waiting animation or the line's score.
class ATalkHeadImageWidget : public ABaseStyleWidget
{
    Q_OBJECT
public:
    // side 0: a partner's line (badge bottom right), 1: the student's (bottom left).
    explicit ATalkHeadImageWidget(int side, QWidget *parent = nullptr);

    void setAvatar(const QString &path);
    // true: speaking animation; false: the waiting animation until the score.
    void setSpeaking(bool speaking);
    void setScore(int score);
    // Elided on the right to 88 px.
    void setName(const QString &name);
    void setPlayerData(const QVariantMap &player);

    int side() const { return m_side; }
    QVariantMap playerData() const { return m_player; }
    QLabel *nameLabel() const { return m_nameLabel; }
    QStackedWidget *stateStack() const { return m_stateStack; }
    QLabel *scoreBadge() const { return m_scoreBadge; }
    AHighDefinitionIcon *icon() const { return m_icon; }
    APngAnimationLabel *speakingAnimation() const { return m_speaking; }
    APngAnimationLabel *waitingAnimation() const { return m_waiting; }

private:
    void initUI();

    QWidget *m_headBackground = nullptr;
    QLabel *m_nameLabel = nullptr;
    QStackedWidget *m_stateStack = nullptr;
    QLabel *m_scoreBadge = nullptr;
    AHighDefinitionIcon *m_icon = nullptr;
    int m_side;
    APngAnimationLabel *m_speaking = nullptr;
    APngAnimationLabel *m_waiting = nullptr;
    QVariantMap m_player;
};
