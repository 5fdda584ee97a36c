/*
 * Styles a text button through a style sheet built from its size, border and colour fields.
 * updateStyle writes the current values into the sheet, so it has to run again after a field
 * changes.
 */
#include "trellis/ATextButton.h"

ATextButton::ATextButton(QWidget *parent)
    : ABaseButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    updateStyle();
}

void ATextButton::updateStyle()
{
    const QString border =
        m_borderWidth > 0 ? QString("border:%1px solid %2;").arg(m_borderWidth).arg(m_textColor.name(QColor::HexArgb))
                          : QString("border:none;");
    // Rules of equal weight are settled by order: pressed beats hover, and checked beats both.
    setStyleSheet(QString("ATextButton{background:transparent;%1font-size:%2px;color:%3;}"
                          "ATextButton:hover{color:%4;}"
                          "ATextButton:pressed{color:%5;}"
                          "ATextButton:checked{color:%6;}")
                      .arg(border)
                      .arg(m_fontSize)
                      .arg(m_textColor.name(QColor::HexArgb), m_hoverColor.name(QColor::HexArgb),
                           m_pressColor.name(QColor::HexArgb), m_checkedColor.name(QColor::HexArgb)));
}
