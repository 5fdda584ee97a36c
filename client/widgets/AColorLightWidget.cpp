/*
 * Plays a light effect on one picture in a graphics scene. The constructor prepares two animations
 * on the same item: a time line that drives its scale and a property animation that drives its
 * opacity. start() runs both together, and the end of the time line is passed on as finished().
 */
#include "widgets/AColorLightWidget.h"

#include "widgets/AImageItem.h"

#include <QGraphicsItemAnimation>
#include <QGraphicsOpacityEffect>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPropertyAnimation>
#include <QTimeLine>
#include <QVBoxLayout>
#include <QtMath>

namespace {

// The time line's cosine shape: starts at 0.5, rises to 1, falls to 0 and
// comes back to 0.5 over one loop.
qreal cosineCurve(qreal t)
{
    return (qCos(t * M_PI * 2 - M_PI_2) + 1.0) / 2.0;
}

} // namespace

AColorLightWidget::AColorLightWidget(const QString &picturePath, QWidget *parent)
    : QWidget(parent)
    , m_path(picturePath)
{
    setFixedSize(560, 360);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);

    // The scene rectangle is centred on (0, 0), so item positions are offsets from the middle of
    // the view.
    m_scene = new QGraphicsScene(QRectF(-280, -180, 560, 360), this);
    m_view = new QGraphicsView(m_scene, this);
    m_view->setStyleSheet("border:0px;background:transparent");
    m_view->setMinimumSize(560, 360);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);

    m_item = new AImageItem(picturePath);
    m_item->setPos(-29, 0);

    auto *effect = new QGraphicsOpacityEffect;
    effect->setOpacity(1);
    m_item->setGraphicsEffect(effect);
    m_opacity = new QPropertyAnimation(effect, "opacity", this);
    m_opacity->setEasingCurve(QEasingCurve::Linear);
    m_opacity->setDuration(2400);
    m_opacity->setKeyValueAt(0, 0.0);
    m_opacity->setKeyValueAt(0.2, 1.0);
    m_opacity->setKeyValueAt(0.7, 1.0);
    m_opacity->setKeyValueAt(0.9, 0.0);
    m_opacity->setKeyValueAt(1, 0.0);

    m_timeLine = new QTimeLine(400, this);
    QEasingCurve cosine;
    cosine.setCustomType(cosineCurve);
    m_timeLine->setEasingCurve(cosine);
    // Six loops of 400 ms last 2400 ms, the same as the opacity animation, so pulse and fade end
    // together.
    m_timeLine->setLoopCount(6);
    connect(m_timeLine, &QTimeLine::finished, this, &AColorLightWidget::finished);

    auto *pulse = new QGraphicsItemAnimation(this);
    pulse->setItem(m_item);
    pulse->setTimeLine(m_timeLine);
    // Step 0 is the natural size; step 58 is 560 / 502, about 1.12 times as wide, and 244 / 360,
    // about 0.68 times as high. The curve's start value of 0.5 is step 29.
    for (int k = 0; k <= 58; ++k) {
        const float sx = float(502 + k) / 502.0f;
        pulse->setScaleAt(k / 58.0, sx, (360 - 2 * k) / 360.0);
    }
    m_scene->addItem(m_item);
}

void AColorLightWidget::setDirection(int direction)
{
    if (direction == 1)
        m_item->setPos(-29, 0);
    else if (direction == 2)
        m_item->setPos(29, 0);
}

void AColorLightWidget::start()
{
    m_timeLine->start();
    m_opacity->start();
}
