#pragma once

#include "group/SpecialCourseCameraTile.h"

// The special-course camera tile in the normal skin.
class NormalSpecialCourseCameraWidget : public SpecialCourseCameraTile
{
    Q_OBJECT
public:
    explicit NormalSpecialCourseCameraWidget(QWidget *parent = nullptr);
};
