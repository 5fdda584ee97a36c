#pragma once

#include "trellis/trellis_global.h"

#include <QPointer>
#include <QPushButton>

// A push button with an attached popup. It never shows the popup itself:
// callers position and show it on clicked(). The button's look follows its
// state: normal, hover, pressed, popup shown and disabled.
class TRELLIS_EXPORT PopupBtn : public QPushButton
{
    Q_OBJECT
public:
    explicit PopupBtn(QWidget *parent = nullptr);

    void setPopupWidget(QWidget *popup);
    QWidget *popupWidget() const;

    // An empty popup-shown or disabled look falls back to the normal one.
    void setBtnStyleSheet(const QString &normal, const QString &hover, const QString &pressed,
                          const QString &popupShown, const QString &disabled);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateLook();

    QPointer<QWidget> m_popup;
    QString m_normal, m_hover, m_pressed, m_popupShown, m_disabled;
    bool m_hovered = false;
    bool m_pressedDown = false;
};
