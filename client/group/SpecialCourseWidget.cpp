#include "SpecialCourseWidget.h"

#include "GroupResources.h"

SpecialCourseWidget::SpecialCourseWidget(QWidget *parent)
    : SpecialCoursePanel(SpecialCourseSkin::cartoon(), parent)
{
    kwogroup::ensureGroupPictures();
}
