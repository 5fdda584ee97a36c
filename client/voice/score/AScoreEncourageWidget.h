#pragma once

#include <trellis/ABaseStyleWidget.h>

#include <QColor>
#include <QString>

class ALabel;
class AStrokeFont;
class QParallelAnimationGroup;
class QPropertyAnimation;

// The popping score number and encouragement word of the voice score: both
// are outlined texts rendered to pictures that grow in, hold and shrink away.
class AScoreEncourageWidget : public ABaseStyleWidget
{
    Q_OBJECT
public:
    explicit AScoreEncourageWidget(QWidget *parent = nullptr);

    // The texts change on the labels only at the next setColors.
    void setScore(const QString &score);
    void setEncourageText(const QString &text);
    void setColors(const QColor &scoreFill, const QColor &wordFill, const QColor &stroke);
    void setScoreVisible(bool visible);
    void startAnimation();

    ALabel *scoreLabel() const { return m_scoreLabel; }
    ALabel *wordLabel() const { return m_wordLabel; }
    QString scoreText() const;
    QString wordText() const;
    // Scales the pop and hold times (1 = as designed).
    void setTimeScale(double scale);

signals:
    void sigAnimationFinished();

private:
    void initUI();
    void onGroupFinished();

    AStrokeFont *m_scoreFont;
    AStrokeFont *m_wordFont;
    ALabel *m_scoreLabel;
    ALabel *m_wordLabel;
    QParallelAnimationGroup *m_group;
    QPropertyAnimation *m_scoreAnimation;
    QPropertyAnimation *m_wordAnimation;
    int m_holdMs = 640;
};
