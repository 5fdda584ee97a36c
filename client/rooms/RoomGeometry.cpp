#include "rooms/RoomGeometry.h"

#include <cmath>

int RoomGeometry::fourThirdsOf(int height)
{
    // Halves away from zero.
    return static_cast<int>(std::lround(height * 4.0 / 3.0));
}

QRect RoomGeometry::fit16by9(const QSize &area)
{
    const int w = area.width();
    const int h = area.height();
    if (h < w * 9 / 16) {
        const int v = static_cast<int>(static_cast<float>(h) * 16.0f / 9.0f);
        return QRect((w - v) / 2, 0, v, h);
    }
    const int v = static_cast<int>(static_cast<float>(w * 9) * 0.0625f);
    return QRect(0, (h - v) / 2, w, v);
}

RoomGeometry::Sit RoomGeometry::keepColumn(int left, int leftHeight, const QSize &size, int minRight, int margins)
{
    Sit sit;
    sit.left = left;
    sit.leftHeight = leftHeight;
    // A window near its smallest width is too narrow for the 4:3 rule: the
    // column would be drawn over the courseware (or be too narrow for the
    // chat to be read), so the courseware gives way.
    if (size.width() - margins - sit.left < minRight) {
        sit.left = qMax(0, size.width() - margins - minRight);
        sit.leftHeight = qMin(leftHeight, static_cast<int>(std::lround(sit.left * 0.75)));
    }
    sit.right = size.width() - margins - sit.left;
    sit.column = QSize(sit.right, static_cast<int>(sit.right * 0.75));
    return sit;
}

RoomGeometry::Sit RoomGeometry::liveSit(const QSize &size, int minRight)
{
    return keepColumn(fourThirdsOf(size.height()), size.height(), size, minRight);
}

RoomGeometry::Stand RoomGeometry::liveStand(const QSize &size, int chatWidth)
{
    Stand stand;
    stand.video = fit16by9(size);
    const QRect &v = stand.video;
    // The bar's lower edge and the list's right edge lie 24 px inside the video.
    const int barBottom = v.y() + v.height() - 24;
    const int chatHeight = v.height() / 2;
    stand.bar = QRect(v.x(), barBottom - 60, v.width(), 60);
    stand.chat = QRect(v.x() + v.width() - chatWidth - 24, barBottom - 60 - chatHeight, chatWidth, chatHeight);
    return stand;
}

QRect RoomGeometry::replayStandVideo(const QSize &size)
{
    return fit16by9(size);
}

RoomGeometry::Sit RoomGeometry::replayNormalSit(const QSize &size, int minRight)
{
    return keepColumn(fourThirdsOf(size.height()) - 1, size.height(), size, minRight);
}

QRect RoomGeometry::replayCartoonStandFrame(const QSize &size)
{
    const QRect inner = fit16by9(QSize(size.width() - 36, size.height() - 44));
    return QRect((size.width() - inner.width()) / 2, (size.height() - inner.height()) / 2, inner.width(),
                 inner.height());
}

RoomGeometry::Sit RoomGeometry::replayCartoonSit(const QSize &size, int minRight)
{
    // 20 px around and between the columns.
    return keepColumn(fourThirdsOf(size.height() - 40), size.height() - 40, size, minRight, 60);
}

QRect RoomGeometry::keepingAspect(const QRect &area, const QSize &picture)
{
    if (picture.isEmpty() || area.isEmpty())
        return area;
    const QSize drawn = picture.scaled(area.size(), Qt::KeepAspectRatio);
    return QRect(area.x() + (area.width() - drawn.width()) / 2, area.y() + (area.height() - drawn.height()) / 2,
                 drawn.width(), drawn.height());
}
