/*
 * Passes the cartoon skin to the shared tile, which does everything else.
 */
#include "group/SpecialCourseCameraWidget.h"

SpecialCourseCameraWidget::SpecialCourseCameraWidget(QWidget *parent)
    : SpecialCourseCameraTile(SpecialCourseTileSkin::cartoon(), parent)
{
}
