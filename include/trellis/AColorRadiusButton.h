/*
 * A self-drawn button built on the styled dialog base instead of QPushButton, so QAbstractButton
 * features such as clicked(), checked state and shortcuts do not exist here; callers connect to
 * buttonClicked().
 */
#pragma once

#include "trellis/ABaseStyleWidget.h"

#include <QColor>

// A pill-shaped coloured button with a centred text; a left click emits
// buttonClicked().
class TRELLIS_EXPORT AColorRadiusButton : public ABaseStyleWidget
{
    Q_OBJECT
public:
    explicit AColorRadiusButton(QWidget *parent = nullptr);

    void setFontSize(int px);
    void setTextColor(const QColor &color);
    void setButtonColor(const QColor &color);
    void setButtonText(const QString &text);
    QString buttonText() const { return m_text; }
    QColor buttonColor() const { return m_buttonColor; }

signals:
    void buttonClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_text;
    QColor m_textColor{Qt::white};
    // Red 30, green 210, blue 120; the omitted alpha defaults to 255, so the colour is opaque.
    QColor m_buttonColor{0x1E, 0xD2, 0x78};
    // In pixels, not points, matching setFontSize.
    int m_fontSize = 14;
    bool m_hovered = false;
    bool m_pressed = false;
};
