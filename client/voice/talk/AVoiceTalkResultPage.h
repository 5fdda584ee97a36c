#pragma once

#include <trellis/ABaseStyleWidget.h>

#include <QVariantMap>

class AGoldAddWidget;
class APngAnimationLabel;
class AStrokeFont;
class QLabel;
class QPropertyAnimation;
class QStackedWidget;
class QTimer;

// The end of a voice talk: dims the page, plays a praise (average above 30)
// or come-on animation, then reveals the average score, the comment and the
// coins with a sliding gold pill, and closes itself a few seconds later.
class AVoiceTalkResultPage : public ABaseStyleWidget
{
    Q_OBJECT
public:
    explicit AVoiceTalkResultPage(QWidget *parent = nullptr);

    // "voiceTalkAvgScore", "comment", "rewardedFlag", "coinsCount".
    void setResultInfo(const QVariantMap &info);

    int resultKind() const { return m_kind; }
    AGoldAddWidget *goldPopup() const { return m_gold; }
    QStackedWidget *pageStack() const { return m_stack; }
    APngAnimationLabel *praiseAnimation() const { return m_praise; }
    APngAnimationLabel *comeOnAnimation() const { return m_comeOn; }
    QLabel *comment(int kind) const { return kind == 1 ? m_excellentComment : m_goodComment; }
    AStrokeFont *score(int kind) const { return kind == 1 ? m_excellentScore : m_goodScore; }
    QPropertyAnimation *goldSlide() const { return m_goldSlide; }
    // Time from the reveal's start to the gold pill, and from the slide's end to the close.
    void setRevealDelaysForTest(int goldMs, int closeMs);

signals:
    void sigToastTip(QString strTipText);
    void sigCloseWidget(bool isExit);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void initUI();
    QWidget *buildPage(int kind);
    void presetSlide();
    void revealGold();

    AGoldAddWidget *m_gold = nullptr;
    QStackedWidget *m_stack = nullptr;
    APngAnimationLabel *m_praise = nullptr;
    APngAnimationLabel *m_comeOn = nullptr;
    int m_kind = 2;
    QPropertyAnimation *m_goldSlide = nullptr;
    QLabel *m_excellentComment = nullptr;
    QLabel *m_goodComment = nullptr;
    AStrokeFont *m_excellentScore = nullptr;
    AStrokeFont *m_goodScore = nullptr;
    // The two steps of a reveal; a new reveal starts them again.
    QTimer *m_goldTimer = nullptr;
    QTimer *m_closeTimer = nullptr;
};
