#pragma once

#include <QMargins>
#include <QSize>
#include <QString>

// The looks that tell the two skins of the special-course tiles apart: the
// flat grey one of normal lessons and the translucent, rounded one of
// cartoon lessons. Behaviour is the same for both, but for the teammate
// tile's volume memory (below).
struct SpecialCourseTileSkin
{
    // Camera tile.
    QString cameraStyle;
    QSize videoSize; // the video container at construction
    QString placeholderStyle;
    QString videoPageStyle;
    double videoRadius = 0.0;
    QString controlBarStyle;

    // Teammate tile.
    QString teammateStyle;
    int avatarFrameSide = 56;
    int avatarSide = 50;
    QString nameStyle;
    QMargins memberPageMargins;
    QString statusStyle;
    // Whether binding a member (or none) forgets the last volume.
    bool bindResetsVolume = false;

    static SpecialCourseTileSkin normal();
    static SpecialCourseTileSkin cartoon();
};
