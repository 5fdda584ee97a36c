#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

// One bar of the vote statistics: a rounded background with a rounded fill
// rising from the bottom to `percent` of the height, drawn into a cached
// pixmap on every resize.
class DrawHistogram : public QWidget
{
    Q_OBJECT
public:
    explicit DrawHistogram(QWidget *parent = nullptr);

    void setColors(const QColor &background, int backgroundRadius, const QColor &fill, int fillRadius);
    void setPercent(int percent) { m_percent = percent; }
    int percent() const { return m_percent; }
    QColor fillColor() const { return m_fillColor; }
    QColor backgroundColor() const { return m_backgroundColor; }
    const QPixmap &pixmap() const { return m_pixmap; }

    void updatePixmap();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QColor m_backgroundColor{QStringLiteral("#000000")};
    int m_backgroundRadius = 0;
    QColor m_fillColor{QStringLiteral("#FFFFFF")};
    int m_fillRadius = 0;
    int m_percent = 0;
    QPixmap m_pixmap;
};
