#pragma once

#include <QWidget>

class QTimer;

// A row of small rounded cells whose left part turns green with the level.
class VoiceProgressBar : public QWidget
{
    Q_OBJECT
public:
    explicit VoiceProgressBar(QWidget *parent = nullptr);

    void setValue(float value);
    float value() const { return m_value; }

protected slots:
    void onTimeOut();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    float m_minimum = 0;
    float m_maximum = 100;
    float m_value = 0;
    int m_cellWidth = 6;
    int m_cellHeight = 12;
    int m_barWidth = 314;
    int m_barHeight = 12;
    int m_cellGap = 12;
    QTimer *m_timer = nullptr;
};
