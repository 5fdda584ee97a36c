/*
 * Supplies the measures and style sheets of the camera and teammate tiles in two variants, each
 * returned as a fresh value. Most sheets select by exact class name, so they depend on the tile
 * classes keeping their names.
 */
#include "group/SpecialCourseTileSkin.h"

SpecialCourseTileSkin SpecialCourseTileSkin::normal()
{
    SpecialCourseTileSkin skin;
    skin.cameraStyle = QStringLiteral(".NormalSpecialCourseCameraWidget{background-color:#E9E9E9;border:none;}");
    skin.videoSize = QSize(318, 239);
    skin.placeholderStyle = QStringLiteral(".QWidget{background-color:#E9E9E9;}");
    skin.videoPageStyle = QStringLiteral(".QWidget{background-color:transparent;border:none;}");
    // Square corners, in line with the style sheets of this skin, which set no border-radius.
    skin.videoRadius = 0.0;
    skin.controlBarStyle = QStringLiteral(".QWidget{background-color:rgba(0, 0, 0, 0.8);border:none;}");
    skin.teammateStyle = QStringLiteral(".NormalSpecialCourseTeammateWidget{background-color:#E9E9E9;border:none;}");
    // The frame must stay 6 larger than the avatar, because the tile places the avatar 3 pixels in
    // from the frame's corner.
    skin.avatarFrameSide = 56;
    skin.avatarSide = 50;
    skin.nameStyle = QStringLiteral("QLabel{font-size:18px;color:#333333;}");
    // With the 56 pixel frame the member page needs 13 + 56 + 13 = 82 pixels of height; the
    // cartoon one needs 8 + 46 + 8 = 62.
    skin.memberPageMargins = QMargins(4, 13, 4, 13);
    skin.statusStyle = QStringLiteral("QLabel{background-color:#E9E9E9;color:rgba(51, 51, 51, 0.5);font-size:18px;}");
    skin.bindResetsVolume = false;
    return skin;
}

SpecialCourseTileSkin SpecialCourseTileSkin::cartoon()
{
    SpecialCourseTileSkin skin;
    skin.cameraStyle = QStringLiteral(
        ".SpecialCourseCameraWidget{background-color:rgba(255, 255, 255, 0.2);border-radius:8px;}");
    skin.videoSize = QSize(310, 233);
    skin.placeholderStyle = QStringLiteral(".QWidget{background-color:rgba(255, 255, 255, 0.2);border-radius:8px;}");
    skin.videoPageStyle = QStringLiteral(".QWidget{background-color:transparent;border:none;border-radius:8px;}");
    // Same radius as the 8px in this skin's style sheets.
    skin.videoRadius = 8.0;
    skin.controlBarStyle = QStringLiteral(".QWidget{background-color:rgba(0, 0, 0, 0.8);border-radius:8px;}");
    skin.teammateStyle = QStringLiteral(
        ".SpecialCourseTeammateWidget{background-color:rgba(255, 255, 255, 0.2);border-radius:8px;}");
    skin.avatarFrameSide = 46;
    skin.avatarSide = 40;
    skin.nameStyle = QStringLiteral("QLabel{font-size:18px;color:#FFFFFF;}");
    skin.memberPageMargins = QMargins(4, 8, 4, 8);
    skin.statusStyle = QStringLiteral(
        "QLabel{background-color:transparent;color:rgba(255, 255, 255, 0.5);font-size:18px;}");
    skin.bindResetsVolume = true;
    return skin;
}
