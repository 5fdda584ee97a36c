#pragma once

#include "group/SpecialCourseTeammateTile.h"

// The special-course teammate tile in the cartoon skin.
class SpecialCourseTeammateWidget : public SpecialCourseTeammateTile
{
    Q_OBJECT
public:
    explicit SpecialCourseTeammateWidget(QWidget *parent = nullptr);
};
