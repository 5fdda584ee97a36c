/*
 * Builds the side panel from the cartoon skin, adding no behaviour.
 */
#include "group/SpecialCourseWidget.h"

#include "group/GroupResources.h"

SpecialCourseWidget::SpecialCourseWidget(QWidget *parent)
    : SpecialCoursePanel(SpecialCourseSkin::cartoon(), parent)
{
    kwogroup::ensureGroupPictures();
}
