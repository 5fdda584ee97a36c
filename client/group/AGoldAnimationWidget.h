#pragma once

#include <QWidget>

class AddGoldWidget;
class APngAnimationLabel;
class QPropertyAnimation;

// Gold coins falling onto a member, then the member's "+N" rising and
// fading in, staying a moment and going back.
class AGoldAnimationWidget : public QWidget
{
    Q_OBJECT
public:
    explicit AGoldAnimationWidget(QWidget *parent = nullptr);

    void setGoldNum(int num);
    // Starts the fall; sigGoldAddFinished once the "+N" has gone again.
    void start();

    APngAnimationLabel *fall() const { return m_fall; }
    AddGoldWidget *pill() const { return m_pill; }

signals:
    void sigGoldAddFinished();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void onFallFinished();
    void onRiseFinished();

    APngAnimationLabel *m_fall;
    AddGoldWidget *m_pill;
    QPropertyAnimation *m_fade;
    QPropertyAnimation *m_rise;
};
