/*
 * Draws a soft shadow around a widget by laying a larger frame beneath it in the same parent.
 * bind() creates the frame and watches the widget's events, and place() then makes the frame
 * follow its position, visibility and stacking. The frame reads both radii from its owner while
 * painting, so it must not outlive it, and the destructor deletes it.
 */
#include "trellis/ABorderShadow.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace {

// The translucent frame under the bound widget that draws the shadow.
class ShadowFrame : public QWidget
{
public:
    ShadowFrame(QWidget *parent, const ABorderShadow *owner)
        : QWidget(parent)
        , m_owner(owner)
    {
        // The frame reaches beyond the widget, and without this it would catch clicks meant for
        // its neighbours.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const int blur = m_owner->blurRadius();
        const int round = m_owner->roundRadius();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Rings from the outside in, each a little darker than the last.
        for (int i = 0; i < blur; ++i) {
            QPainterPath path;
            const QRectF ring = QRectF(rect()).adjusted(i, i, -i, -i);
            // The corner radius shrinks with the inset, which keeps the rings concentric: with
            // round 8 and blur 10 it runs from 18 down to 9.
            path.addRoundedRect(ring, round + blur - i, round + blur - i);
            // Each ring is filled right across, so the layers add up towards the middle. With blur
            // 10 the alpha of a single layer goes from 3 at i = 0 to 3 + 360 / 10 / 10 = 6 at i =
            // 9.
            painter.fillPath(path, QColor(0, 0, 0, 3 + 40 * i / qMax(1, blur) / qMax(1, blur)));
        }
    }

private:
    const ABorderShadow *m_owner;
};

} // namespace

ABorderShadow::ABorderShadow(QObject *parent)
    : QObject(parent)
{
}

ABorderShadow::~ABorderShadow()
{
    delete m_shadow;
}

void ABorderShadow::setBlurRadius(int radius)
{
    m_blur = qMax(0, radius);
    place();
}

void ABorderShadow::setRoundRadius(int radius)
{
    m_round = qMax(0, radius);
    // This radius does not change the frame's size, so a repaint is enough, whereas the blur needs
    // place().
    if (m_shadow)
        m_shadow->update();
}

void ABorderShadow::bind(QWidget *widget)
{
    // Otherwise events of the former widget would still arrive here.
    if (m_target)
        m_target->removeEventFilter(this);
    delete m_shadow;
    m_target = widget;
    // The frame has to be a sibling to lie under the widget, so a top-level widget gets no shadow.
    // Null just unbinds.
    if (!widget || !widget->parentWidget())
        return;
    m_shadow = new ShadowFrame(widget->parentWidget(), this);
    widget->installEventFilter(this);
    place();
}

bool ABorderShadow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ZOrderChange:
            place();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void ABorderShadow::place()
{
    if (!m_target || !m_shadow)
        return;
    // Both share a parent and so its coordinates. With blur 10, a widget at (50, 50) of 100 x 40
    // gets a frame at (40, 40) of 120 x 60.
    m_shadow->setGeometry(m_target->geometry().adjusted(-m_blur, -m_blur, m_blur, m_blur));
    m_shadow->setVisible(m_target->isVisible());
    m_shadow->stackUnder(m_target);
    m_shadow->update();
}
