/*
 * Passes the normal tile skin to SpecialCourseCameraTile and adds nothing else.
 */
#include "group/NormalSpecialCourseCameraWidget.h"

NormalSpecialCourseCameraWidget::NormalSpecialCourseCameraWidget(QWidget *parent)
    : SpecialCourseCameraTile(SpecialCourseTileSkin::normal(), parent)
{
}
