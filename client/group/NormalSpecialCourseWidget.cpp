/*
 * Passes the normal panel skin to SpecialCoursePanel and adds nothing else.
 */
#include "group/NormalSpecialCourseWidget.h"

NormalSpecialCourseWidget::NormalSpecialCourseWidget(QWidget *parent)
    : SpecialCoursePanel(SpecialCourseSkin::normal(), parent)
{
}
