#pragma once

#include "trellis/trellis_global.h"

#include <QObject>
#include <QPointer>

class QWidget;

// Draws a soft shadow round a widget: a translucent frame placed under the
// widget in its parent, as large as the widget plus the blur radius, painted
// with fading rounded rectangles that follow the widget's moves and resizes.
class TRELLIS_EXPORT ABorderShadow : public QObject
{
    Q_OBJECT
public:
    explicit ABorderShadow(QObject *parent = nullptr);
    ~ABorderShadow() override;

    void setBlurRadius(int radius);
    void setRoundRadius(int radius);
    int blurRadius() const { return m_blur; }
    int roundRadius() const { return m_round; }
    void bind(QWidget *widget);
    QWidget *shadowWidget() const { return m_shadow; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    int m_blur = 10;
    int m_round = 0;
    QPointer<QWidget> m_target;
    QPointer<QWidget> m_shadow;
};
