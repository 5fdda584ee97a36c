#include "SpecialCourseWidget.h"

SpecialCourseWidget::SpecialCourseWidget(QWidget *parent)
    : SpecialCoursePanel(SpecialCourseSkin::cartoon(), parent)
{
}
