#pragma once

#include "group/SpecialCoursePanel.h"

// The special-course side panel in the cartoon skin.
class SpecialCourseWidget : public SpecialCoursePanel
{
    Q_OBJECT
public:
    explicit SpecialCourseWidget(QWidget *parent = nullptr);
};
