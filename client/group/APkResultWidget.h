#pragma once

#include <trellis/ABaseStyleWidget.h>

class ABorderLabel;
class ALabel;
class AddGoldWidget;
class APngAnimationLabel;
class QMediaPlayer;
class QParallelAnimationGroup;
class QPropertyAnimation;

// The result page of a team competition: the own team's emblem and animal
// with the result ribbon pop in and shrink away, then a gold box that the
// student opens to see the group's gold.
class APkResultWidget : public ABaseStyleWidget
{
    Q_OBJECT
public:
    explicit APkResultWidget(QWidget *parent = nullptr);

    // 1 victory, 2 defeat, 3 draw; other values change nothing.
    void setResultType(int type);
    void setResultText(const QString &text);
    void setGoldNum(int num);
    void setAnimalImage(const QString &path);

    int resultType() const { return m_type; }
    ALabel *ribbon() const { return m_ribbon; }
    ABorderLabel *background() const { return m_background; }
    ABorderLabel *animal() const { return m_animal; }
    APngAnimationLabel *goldBox() const { return m_goldBox; }
    APngAnimationLabel *openedBox() const { return m_openedBox; }
    AddGoldWidget *goldPill() const { return m_goldPill; }

signals:
    void sigAppearAnimationFinished();
    // The gold box is up and waits for the student's click.
    void sigGoldBoxShown();
    // The student opened the gold box.
    void sigGoldBoxOpened();
    void sigGoldOpenAnimationFinished();

public slots:
    void onBoxAnimationFinished();
    void onGoldBoxClicked();
    void onGroupParallelAppearFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPropertyAnimation *createPopAnimation(QWidget *part);
    static void setPopValues(QPropertyAnimation *animation, const QSize &size);
    void onRiseFinished();

    int m_type = 1;
    bool m_firstShow = true;
    ABorderLabel *m_background;
    ABaseStyleWidget *m_bigCircle;
    ABaseStyleWidget *m_smallCircle;
    ABorderLabel *m_emblem;
    ABorderLabel *m_animal;
    ALabel *m_ribbon;
    ABorderLabel *m_box;
    APngAnimationLabel *m_goldBox;
    APngAnimationLabel *m_openedBox;
    AddGoldWidget *m_goldPill;
    QMediaPlayer *m_headSound;
    QPropertyAnimation *m_pagePop;
    QPropertyAnimation *m_pageRepop;
    QPropertyAnimation *m_boxPop;
    QParallelAnimationGroup *m_appear;
    QParallelAnimationGroup *m_circles;
    QPropertyAnimation *m_rise;
};
