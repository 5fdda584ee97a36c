#pragma once

#include "trellis/ABaseButton.h"

#include <QColor>

// Flat text button whose text colour follows hover, pressed and checked
// states. Setters take effect at updateStyle().
class TRELLIS_EXPORT ATextButton : public ABaseButton
{
    Q_OBJECT
public:
    explicit ATextButton(QWidget *parent = nullptr);

    void setTextColor(const QColor &color) { m_textColor = color; }
    void setHoverColor(const QColor &color) { m_hoverColor = color; }
    void setPressColor(const QColor &color) { m_pressColor = color; }
    void setCheckedColor(const QColor &color) { m_checkedColor = color; }
    void setBorderWidth(int width) { m_borderWidth = width; }
    void setFontSize(int px) { m_fontSize = px; }
    void updateStyle();

private:
    QColor m_textColor{204, 204, 204};
    QColor m_hoverColor{255, 255, 255};
    QColor m_pressColor{255, 255, 255};
    QColor m_checkedColor{0x1E, 0xD2, 0x78};
    int m_borderWidth = 0;
    int m_fontSize = 14;
};
