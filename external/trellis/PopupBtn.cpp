/*
 * Switches a button between whole style sheets according to its state and that of an attached
 * popup. Mouse, enable and popup events update the flags and end in updateLook, which alone
 * decides the sheet. The popup is watched through an event filter, so it needs no knowledge of the
 * button.
 */
#include "trellis/PopupBtn.h"

#include <QEvent>

PopupBtn::PopupBtn(QWidget *parent)
    : QPushButton(parent)
{
}

void PopupBtn::setPopupWidget(QWidget *popup)
{
    // The old popup must lose the filter, or its events would still reach this button.
    if (m_popup)
        m_popup->removeEventFilter(this);
    m_popup = popup;
    if (m_popup)
        m_popup->installEventFilter(this);
    updateLook();
}

QWidget *PopupBtn::popupWidget() const
{
    return m_popup;
}

void PopupBtn::setBtnStyleSheet(const QString &normal, const QString &hover, const QString &pressed,
                                const QString &popupShown, const QString &disabled)
{
    m_normal = normal;
    m_hover = hover;
    m_pressed = pressed;
    m_popupShown = popupShown;
    m_disabled = disabled;
    updateLook();
}

bool PopupBtn::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_popup && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        updateLook();
    // The event is only observed; the popup still receives it.
    return QPushButton::eventFilter(watched, event);
}

void PopupBtn::enterEvent(QEvent *event)
{
    m_hovered = true;
    updateLook();
    QPushButton::enterEvent(event);
}

void PopupBtn::leaveEvent(QEvent *event)
{
    m_hovered = false;
    updateLook();
    QPushButton::leaveEvent(event);
}

void PopupBtn::mousePressEvent(QMouseEvent *event)
{
    m_pressedDown = true;
    updateLook();
    QPushButton::mousePressEvent(event);
}

void PopupBtn::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressedDown = false;
    updateLook();
    QPushButton::mouseReleaseEvent(event);
}

void PopupBtn::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        updateLook();
    QPushButton::changeEvent(event);
}

// Disabled comes first, then an open popup, pressed and hover. An empty disabled or popup sheet
// falls back to the normal one, while an empty pressed sheet lets hover have its turn.
void PopupBtn::updateLook()
{
    QString look = m_normal;
    if (!isEnabled()) {
        if (!m_disabled.isEmpty())
            look = m_disabled;
    } else if (m_popup && m_popup->isVisible()) {
        if (!m_popupShown.isEmpty())
            look = m_popupShown;
    } else if (m_pressedDown && !m_pressed.isEmpty()) {
        look = m_pressed;
    } else if (m_hovered && !m_hover.isEmpty()) {
        look = m_hover;
    }
    // Setting a style sheet makes Qt style the widget again, so an unchanged one is skipped.
    if (styleSheet() != look)
        setStyleSheet(look);
}
