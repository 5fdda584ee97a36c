#pragma once

#include "group/SpecialCourseTeammateTile.h"

// The special-course teammate tile in the normal skin.
class NormalSpecialCourseTeammateWidget : public SpecialCourseTeammateTile
{
    Q_OBJECT
public:
    explicit NormalSpecialCourseTeammateWidget(QWidget *parent = nullptr);
};
