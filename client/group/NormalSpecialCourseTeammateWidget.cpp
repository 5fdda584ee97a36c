/*
 * Passes the normal tile skin to SpecialCourseTeammateTile and adds nothing else.
 */
#include "group/NormalSpecialCourseTeammateWidget.h"

NormalSpecialCourseTeammateWidget::NormalSpecialCourseTeammateWidget(QWidget *parent)
    : SpecialCourseTeammateTile(SpecialCourseTileSkin::normal(), parent)
{
}
