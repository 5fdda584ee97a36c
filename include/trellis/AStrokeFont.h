#pragma once

#include "trellis/trellis_global.h"

#include <QColor>
#include <QPixmap>
#include <QWidget>

// Outlined text: the text is filled with one colour and stroked with another.
// setStrokeFont takes the stroke width and the pixel size of the font.
class TRELLIS_EXPORT AStrokeFont : public QWidget
{
    Q_OBJECT
public:
    explicit AStrokeFont(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    void setStrokeFont(const QColor &strokeColor, const QColor &fillColor, int strokeWidth, int pixelSize,
                       const QString &family);
    // The current text as a pixmap sized to the text and its outline.
    QPixmap strokeFontPixmap() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QColor m_stroke{Qt::black};
    QColor m_fill{Qt::white};
    int m_strokeWidth = 4;
    int m_pixelSize = 24;
    QString m_family;
};
