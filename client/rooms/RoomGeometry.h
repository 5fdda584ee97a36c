#pragma once

#include <QRect>
#include <QSize>

// Where the room layouts put their parts for a given layout size: the 4:3
// sit layouts (courseware on the left, a column on the right) and the 16:9
// stand layouts (one video, the bar and the chat list floating over it).
// Pure arithmetic, shared by the live and the replay layouts.
class RoomGeometry
{
public:
    // A sit layout: the left (courseware) width, the right column's width and
    // the size of the videos at the top of the right column (4:3); the left
    // part's (courseware's) height.
    struct Sit
    {
        int left = 0;
        int right = 0;
        QSize column;
        int leftHeight = 0;
    };
    // A stand layout: the video, the bottom bar and the chat list over it.
    struct Stand
    {
        QRect video;
        QRect bar;
        QRect chat;
    };

    // Live sit: L = H x 4 / 3 rounded, R = W - L. Where that leaves the right
    // column less than minRight, the column gets minRight and the left part
    // what remains, kept 4:3 (leftHeight below H).
    static Sit liveSit(const QSize &size, int minRight = 0);
    // Live stand with a chat list chatWidth wide: the bar's lower edge and the
    // list 24 px inside the video's lower and right edges.
    static Stand liveStand(const QSize &size, int chatWidth);
    // Normal replay stand: the video host (the chat list is H / 2 high).
    static QRect replayStandVideo(const QSize &size);
    // Normal replay sit: the courseware is L - 1 wide beside a 1 px line;
    // a column short of minRight is kept as in the live sit.
    static Sit replayNormalSit(const QSize &size, int minRight = 0);
    // Cartoon replay stand: the frame, 16:9 inside an 18 px margin at the
    // sides and 22 px at top and bottom.
    static QRect replayCartoonStandFrame(const QSize &size);
    // Cartoon sit, live and replay: a 20 px margin around and between the columns;
    // left is the courseware width, the courseware is H - 40 high. A column
    // that would be narrower than minRight keeps that width, and the
    // courseware, 4:3, takes what remains.
    static Sit replayCartoonSit(const QSize &size, int minRight = 0);
    // Where a player that keeps a picture's proportions draws a picture of
    // that size in `area`: as large as fits, centred. The whole area when
    // the picture's size is not known (empty).
    static QRect keepingAspect(const QRect &area, const QSize &picture);

private:
    // A sit layout whose courseware is `left` wide and `leftHeight` high,
    // with `margins` px of the width around and between the parts; where
    // that leaves the column less than minRight, the column gets minRight
    // and the left part what remains, kept 4:3.
    static Sit keepColumn(int left, int leftHeight, const QSize &size, int minRight, int margins = 0);
    // The 16:9 rectangle centred in `area` (as wide as the area when that
    // fits, else as high).
    static QRect fit16by9(const QSize &area);
    static int fourThirdsOf(int height);
};
