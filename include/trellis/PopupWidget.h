#pragma once

#include "trellis/trellis_global.h"

#include <QWidget>

// Base of popup panels. Callers add Qt::Popup (or other flags) and place,
// show and close it themselves; it paints its style sheet and reports when
// it is shown or hidden.
class TRELLIS_EXPORT PopupWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PopupWidget(QWidget *parent = nullptr);

signals:
    void popupShown();
    void popupHidden();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
