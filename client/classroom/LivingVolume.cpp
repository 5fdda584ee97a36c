/*
 * Builds a small frameless popup around one slider and passes its value on. A change, whether
 * dragged or made through setVolume(), reaches onValueChanged(), which restyles the slider for the
 * new value and then emits signalVolumeChanged. The window watches its own activation and closes
 * when it is no longer the active one.
 */
#include "classroom/LivingVolume.h"

#include "classroom/ClassroomResources.h"

#include "widgets/ASlider.h"

#include <QEvent>
#include <QVBoxLayout>

namespace {

// In the vertical slider the add-page is the stretch below the handle, which reads as the filled
// part, and the sub-page is the stretch above it.
QString sliderStyle(const char *addPage, const char *subPage)
{
    return QStringLiteral(
               "QSlider{background:transparent;}"
               "QSlider::add-page:vertical{background-color:%1;width:4px;border-radius:2px;}"
               "QSlider::sub-page:vertical{background-color:%2;width:4px;border-radius:2px;}"
               "QSlider::groove:vertical{width:4px;border-radius:2px;}"
               "QSlider::handle:vertical{width:24px;height:24px;background-image:url(imageDir:/bottombar/volumeNormal.png);"
               "margin-top:0px;margin-bottom:0px;margin-left:-8px;margin-right:-8px;background-position:center;}"
               "QSlider::handle:vertical:hover{width:32px;height:32px;background-image:url(imageDir:/bottombar/volumeHover.png);"
               "margin-top:-0px;margin-bottom:-0px;margin-left:-14px;margin-right:-14px;background-position:center;}"
               "QSlider::handle:vertical:pressed{width:32px;height:32px;background-image:url(imageDir:/bottombar/volumeHover.png);"
               "margin-top:-0px;margin-bottom:-0px;margin-left:-14px;margin-right:-14px;background-position:center;}")
        .arg(QLatin1String(addPage), QLatin1String(subPage));
}

QString styleFor(int value)
{
    // The ends have looks of their own: at 0 nothing below the handle is painted, at 100 nothing
    // above it, so no coloured stub shows past the handle. A value of 40 has both parts, white
    // below and grey above.
    if (value == 0)
        return sliderStyle("transparent", "rgba(196, 196, 196, 0.5)");
    if (value > 0 && value < 100)
        return sliderStyle("#FFFFFF", "rgba(196, 196, 196, 0.5)");
    return sliderStyle("#FFFFFF", "transparent");
}

} // namespace

LivingVolume::LivingVolume(QWidget *parent)
    : PopupWidget(parent)
{
    kwoclassroom::ensureClassroomPictures();
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    // The window itself stays clear, so only the inner panel shows; its radius of 18 is half its
    // width of 36, which makes the ends round.
    setAttribute(Qt::WA_TranslucentBackground);

    auto *inner = new QWidget(this);
    inner->setFixedSize(36, 153);
    inner->setAttribute(Qt::WA_StyledBackground);
    inner->setStyleSheet(QStringLiteral("QWidget{background-color:rgba(0, 0, 0, 0.8);border-radius:18px;}"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(inner);

    m_slider = new ASlider(inner);
    m_slider->setFixedSize(36, 121);
    m_slider->setRange(0, 100);
    m_slider->setValue(0);
    m_slider->setSingleStep(1);
    m_slider->setStyleSheet(styleFor(0));
    auto *column = new QVBoxLayout(inner);
    // The margins and the slider fill the panel exactly: 16 + 121 + 16 = 153.
    column->setContentsMargins(0, 16, 0, 16);
    column->setSpacing(0);
    column->addWidget(m_slider, 0, Qt::AlignCenter);
    // Connected after the first value and style are set, so construction emits no volume change.
    connect(m_slider, &QSlider::valueChanged, this, &LivingVolume::onValueChanged);
}

void LivingVolume::setVolume(int volume)
{
    // The slider keeps the value within 0 to 100, so 130 becomes 100. A new value emits
    // signalVolumeChanged just as a drag does; an unchanged one emits nothing.
    if (m_slider)
        m_slider->setValue(volume);
}

void LivingVolume::onValueChanged(int value)
{
    m_slider->setStyleSheet(styleFor(value));
    emit signalVolumeChanged(value);
}

bool LivingVolume::event(QEvent *event)
{
    // Qt sends this event on gaining activation as well as on losing it, hence the second test.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        close();
    return PopupWidget::event(event);
}
