/*
 * Passes the cartoon tile skin to the shared teammate tile.
 */
#include "group/SpecialCourseTeammateWidget.h"

SpecialCourseTeammateWidget::SpecialCourseTeammateWidget(QWidget *parent)
    : SpecialCourseTeammateTile(SpecialCourseTileSkin::cartoon(), parent)
{
}
