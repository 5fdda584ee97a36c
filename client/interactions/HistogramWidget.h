#pragma once

#include <QColor>
#include <QWidget>

class DrawHistogram;
class QLabel;

// One option of the vote statistics: its share as "N%" above the bar and the
// option's name below it.
class HistogramWidget : public QWidget
{
    Q_OBJECT
public:
    explicit HistogramWidget(QWidget *parent = nullptr);

    void setText(const QString &text);
    // Kept only when both colours are valid and both radii are 0 or more.
    void setColors(const QColor &background, int backgroundRadius, const QColor &fill, int fillRadius);
    // Kept only for 0 to 100.
    void setPercent(int percent);

    QLabel *percentLabel() const { return m_percentLabel; }
    DrawHistogram *bar() const { return m_bar; }
    QLabel *optionLabel() const { return m_optionLabel; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void initUi();

    QLabel *m_percentLabel = nullptr;
    DrawHistogram *m_bar = nullptr;
    QLabel *m_optionLabel = nullptr;
};
