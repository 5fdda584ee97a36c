#pragma once

#include "group/SpecialCourseCameraTile.h"

// The special-course camera tile in the cartoon skin.
class SpecialCourseCameraWidget : public SpecialCourseCameraTile
{
    Q_OBJECT
public:
    explicit SpecialCourseCameraWidget(QWidget *parent = nullptr);
};
