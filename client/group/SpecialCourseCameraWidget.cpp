#include "SpecialCourseCameraWidget.h"

SpecialCourseCameraWidget::SpecialCourseCameraWidget(QWidget *parent)
    : SpecialCourseCameraTile(SpecialCourseTileSkin::cartoon(), parent)
{
}
