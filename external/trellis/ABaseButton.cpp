/*
 * A push button that carries a pointer to a popup widget for its callers.
 */
#include "trellis/ABaseButton.h"

ABaseButton::ABaseButton(QWidget *parent)
    : QPushButton(parent)
{
}

void ABaseButton::bindPopWidget(QWidget *popup)
{
    m_popup = popup;
}

QWidget *ABaseButton::popWidget() const
{
    return m_popup;
}
