#pragma once

#include <QString>

class QWidget;
class SpecialCourseCameraTile;
class SpecialCourseTeammateTile;

// The looks that tell the two skins of the special-course side panel apart:
// the flat white and grey one of normal lessons and the translucent one of
// cartoon lessons. Behaviour is the same for both.
struct SpecialCourseSkin
{
    QString panelObjectName; // empty: the panel keeps its class selector
    QString panelStyle;
    QString videoTabStyle;
    QString chatTabStyle;
    QString pageHolderStyle;
    QString videoPageStyle;
    QString chatBackgroundStyle;
    QString replayNoticeStyle;
    int inputBarTheme = 2; // AChatOperateWidget theme
    bool noticeAboveInputBar = true;
    // The matching skins of the tiles.
    SpecialCourseCameraTile *(*makeCameraTile)(QWidget *parent) = nullptr;
    SpecialCourseTeammateTile *(*makeTeammateTile)(QWidget *parent) = nullptr;

    static SpecialCourseSkin normal();
    static SpecialCourseSkin cartoon();
};
