#include "playback/PlayBackSeekBar.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

namespace playback {

PlayBackSeekBar::PlayBackSeekBar(QWidget *parent)
    : QSlider(Qt::Horizontal, parent)
{
    connect(this, &QSlider::sliderReleased, this, [this] { emit seekRequested(value()); });
    // Steps taken without holding the bar. Moves while it is held, and the
    // jump of a press on the groove, wait for the release.
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) {
        if (action == QAbstractSlider::SliderNoAction || m_pressing || isSliderDown())
            return;
        emit seekRequested(sliderPosition());
    });
}

int PlayBackSeekBar::valueAt(const QPoint &pos) const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    // The handle's centre travels from the groove's start to its end.
    const int span = groove.width() - handle.width();
    const int offset = pos.x() - groove.x() - handle.width() / 2;
    return QStyle::sliderValueFromPosition(minimum(), maximum(), offset, qMax(1, span), option.upsideDown);
}

void PlayBackSeekBar::mousePressEvent(QMouseEvent *event)
{
    m_pressing = true;
    if (event->button() == Qt::LeftButton && maximum() > minimum()) {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QStyle::SubControl hit = style()->hitTestComplexControl(QStyle::CC_Slider, &option, event->pos(), this);
        // Put the handle under the pointer; the base class then sees a press
        // on the handle and starts dragging it. With few steps over a long
        // groove the handle lands only near the pointer, so the press is given
        // to the base class at the handle's centre.
        if (hit != QStyle::SC_SliderHandle) {
            setSliderPosition(valueAt(event->pos()));
            initStyleOption(&option);
            const QPoint centre =
                style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this).center();
            QMouseEvent onHandle(event->type(), centre, mapToGlobal(centre), event->button(), event->buttons(),
                                 event->modifiers());
            QSlider::mousePressEvent(&onHandle);
            event->setAccepted(onHandle.isAccepted());
            m_pressing = false;
            return;
        }
    }
    QSlider::mousePressEvent(event);
    m_pressing = false;
}

} // namespace playback
