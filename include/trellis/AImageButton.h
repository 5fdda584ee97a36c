#pragma once

#include "trellis/trellis_global.h"

#include <QPixmap>
#include <QPushButton>

// Push button drawn from a picture set: <prefix>.png for the normal state and,
// when present, <prefix>_hover.png, <prefix>_pressed.png, <prefix>_checked.png
// and <prefix>_disabled.png (a missing one falls back to the normal picture).
// Its size is that of the normal picture.
class TRELLIS_EXPORT AImageButton : public QPushButton
{
    Q_OBJECT
public:
    explicit AImageButton(const QString &imagePrefix, QWidget *parent = nullptr);

    void setImagePrefix(const QString &imagePrefix);
    QString imagePrefix() const { return m_prefix; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QPixmap m_normal, m_hover, m_pressed, m_checked, m_disabled;
    QString m_prefix;
    bool m_hovered = false;
};
