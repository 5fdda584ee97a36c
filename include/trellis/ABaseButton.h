#pragma once

#include "trellis/trellis_global.h"

#include <QPointer>
#include <QPushButton>

// Push button that can be tied to a popup widget. The caller moves and shows
// the popup on clicked(); the button only remembers it.
class TRELLIS_EXPORT ABaseButton : public QPushButton
{
    Q_OBJECT
public:
    explicit ABaseButton(QWidget *parent = nullptr);

    void bindPopWidget(QWidget *popup);
    QWidget *popWidget() const;

private:
    QPointer<QWidget> m_popup;
};
