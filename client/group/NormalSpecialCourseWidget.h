#pragma once

#include "group/SpecialCoursePanel.h"

// The special-course side panel in the normal skin.
class NormalSpecialCourseWidget : public SpecialCoursePanel
{
    Q_OBJECT
public:
    explicit NormalSpecialCourseWidget(QWidget *parent = nullptr);
};
