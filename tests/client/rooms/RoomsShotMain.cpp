// Under a real X server: the live room in its sit and stand layouts, the
// cartoon room in its sit layout and the cartoon replay in its stand layout, each shown at 1220 x 718, pictured into
// <output folder>/<name>.png, with the places of their parts written as one
// JSON object to <output folder>/geometry.json.
//   kworooms_shot <output folder>
// Exit code 0 when every picture was written.
#include "chat/AChatListWidget.h"
#include "rooms/AGroupItemWidget.h"
#include "rooms/AGroupListWidget.h"
#include "rooms/CartoonRoom.h"
#include "rooms/CartoonSitRoom.h"
#include "lesson/KWOOpenGLWidget.h"
#include "classroom/LivingRoomBottomWidget.h"
#include "lesson/VideoUser.h"
#include "rooms/NormalRoom.h"
#include "rooms/NormalSitRoom.h"
#include "rooms/NormalStandRoom.h"
#include "rooms/ReplayCartoonRoom.h"
#include "rooms/ReplayCartoonStandRoom.h"
#include "rooms/CartoonStandRoom.h"
#include "group/GroupHandsUpWidget.h"
#include <memory>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QScreen>
#include <QStackedWidget>
#include <QWindow>
#include <cstdio>

#include "ScreenShot.h"

namespace {

// The size each room below is resized to. The expected rectangles in RoomsXvfbTest.cpp are worked
// out from it, so a change here moves nearly all of them.
const QSize kWindow(1220, 718);

// The room type picks the layout: with 1 the room's stack shows page 1, the sit layout, and with 0
// page 0, the stand layout. Unlike the helper of the same name in RoomsTestSupport.cpp, this
// lesson has already started.
QJsonObject lesson(int roomType, int courseType)
{
    return QJsonObject{{"roomType", roomType}, {"courseType", courseType}, {"userFlag", "1001"},
                       {"userName", "小明"},   {"bLivingStart", true},     {"muteStatus", false}};
}

} // namespace

// Each scene has a block of its own, so its widgets are gone before the next scene is built.
// Places are read after the picture has been taken, so that the JSON describes the layout that was
// pictured.
int main(int argc, char **argv)
{
    // Built before any widget, as Qt requires. It also takes the options meant for Qt out of argc
    // and argv, which is why the folder argument is looked at only afterwards.
    QApplication app(argc, argv);
    // Set before the first widget is made, so that file names beginning with qssDir: resolve from
    // then on.
    QDir::setSearchPaths(QStringLiteral("qssDir"), {QString::fromUtf8(KWO_CLIENT_QSS)});
    // A missing argument has its own exit code, apart from the 1 of a failed picture.
    if (argc < 2)
        return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    // Joined with &=, which does not short-circuit: after one failed picture the later scenes are
    // still taken, and the exit code still tells of the failure.
    bool ok = true;
    QJsonObject geometry;

    {
        // The group strip as a row: the student, a teammate speaking into an
        // open microphone with a combo and a long name, one speaking to the
        // class, one gone and a free tile; the teammate's mask is up.
        QWidget back;
        back.setWindowFlag(Qt::FramelessWindowHint);
        back.setStyleSheet(QStringLiteral("background:#3A6FD8;"));
        // High enough for the row: the tiles start at y 16 and are 168 high, so they end at 184 of
        // 200.
        back.resize(1220, 200);
        // Declared after back and so destroyed before it, which takes the strip off its parent's
        // child list. In the other order back would try to delete an object that lives on the
        // stack.
        AGroupListWidget strip(&back);
        strip.setHorizontal(true);
        // Takes the window's size, not that of the backdrop. At 1220 x 718 the tiles become 224 x
        // 168, and five of them with four gaps of 20 fill 5 * 224 + 4 * 20 = 1200 pixels.
        strip.resizeTiles(1220, 718);
        strip.move(10, 16);
        // Only the local student gets enableVideo; all have an open microphone and a combo of 4.
        // Four members are made for five tiles, which leaves the last one free.
        const auto member = [&back](const char *id, const QString &name, bool local, bool online) {
            return new VideoUser(QJsonObject{{"id", id},
                                             {"type", "student"},
                                             {"isLocal", local},
                                             {"isOnline", online},
                                             {"enableVideo", local},
                                             {"enableAudio", true},
                                             {"combo", 4},
                                             {"info", QJsonObject{{"studentName", name}}}},
                                 &back);
        };
        strip.addVideoUser(member("tav_s_1", QStringLiteral("小明"), true, true));
        strip.addVideoUser(member("tav_s_2", QStringLiteral("一二三四五六七八九"), false, true));
        VideoUser *speaker = member("tav_s_3", QStringLiteral("小舟"), false, true);
        // Set before the member joins the strip, so the tile is given someone who is already
        // speaking.
        speaker->setSpeaking(true);
        strip.addVideoUser(speaker);
        strip.addVideoUser(member("tav_s_4", QStringLiteral("小禾"), false, false));
        // Both slots are called by hand, so the state of this tile in the picture does not depend
        // on a timer or on a notice arriving.
        strip.tiles().at(1)->slotAudioTimerOut();
        strip.tiles().at(1)->slotStudentHandup(true);
        back.show();
        // The position is in the tile's own coordinates. sendEvent delivers the press before it
        // returns and does not take ownership, so the event may live on the stack and its effect
        // is in place when the picture is taken.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 20), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(strip.tiles().at(1), &press);
        ok &= testsupport::shootScreen(&back, out + "/groupStrip.png");
        QJsonArray tiles;
        // Mapped to back, because a tile's geometry() would be relative to its parent. This puts
        // the tiles in the same coordinates as the strip's rectangle: the first is at (10, 16),
        // where the strip was moved to.
        for (AGroupItemWidget *tile : strip.tiles())
            tiles.append(testsupport::rectJson(QRect(tile->mapTo(&back, QPoint()), tile->size())));
        geometry["groupStrip"] = QJsonObject{{"list", testsupport::rectJson(strip.geometry())}, {"tiles", tiles}};
    }

    {
        NormalRoom room;
        room.setWindowFlag(Qt::FramelessWindowHint);
        room.resize(kWindow);
        room.setData(lesson(1, 0));
        ok &= testsupport::shootScreen(&room, out + "/normalSitRoom.png");
        NormalSitRoom *sit = room.sitRoom();
        // geometry() counts from each widget's own parent. The test therefore compares only the
        // sizes of the courseware and the teacher, and the full rectangle of the bar.
        geometry["sit"] = QJsonObject{{"page", room.stack()->currentIndex()},
                                      {"courseware", testsupport::rectJson(sit->coursewareVideo()->geometry())},
                                      {"teacher", testsupport::rectJson(sit->teacherVideo()->geometry())},
                                      {"bar", testsupport::rectJson(sit->bottomBar()->geometry())}};
    }
    {
        CartoonRoom room;
        room.setWindowFlag(Qt::FramelessWindowHint);
        room.resize(kWindow);
        room.initRoom(lesson(1, 0));
        ok &= testsupport::shootScreen(&room, out + "/cartoonSitRoom.png");
        CartoonSitRoom *sit = room.sitRoom();
        // Maps a part to the sit room whatever container it is nested in, so positions can be
        // compared: the screen ends at 20 + 904 = 924 and the camera frame starts 20 further on,
        // at 944.
        const auto place = [sit](const QWidget *w) {
            return testsupport::rectJson(QRect(w->mapTo(sit, QPoint(0, 0)), w->size()));
        };
        geometry["cartoonSit"] = QJsonObject{{"page", room.stack()->currentIndex()},
                                             {"screen", place(sit->screenTile())},
                                             {"camera", place(sit->cameraStatusFrame())},
                                             {"side", place(sit->sidePanel())},
                                             {"bar", place(sit->bottomBar())}};
    }
    {
        NormalRoom room;
        room.setWindowFlag(Qt::FramelessWindowHint);
        room.resize(kWindow);
        room.setData(lesson(0, 0));
        ok &= testsupport::shootScreen(&room, out + "/normalStandRoom.png");
        NormalStandRoom *stand = room.standRoom();
        geometry["stand"] = QJsonObject{{"page", room.stack()->currentIndex()},
                                        {"video", testsupport::rectJson(stand->video()->geometry())},
                                        {"bar", testsupport::rectJson(stand->bottomBar()->geometry())},
                                        {"chat", testsupport::rectJson(stand->chatList()->geometry())}};
    }
    {
        ReplayCartoonRoom room;
        room.setWindowFlag(Qt::FramelessWindowHint);
        room.resize(kWindow);
        room.setData(lesson(0, 0));
        ok &= testsupport::shootScreen(&room, out + "/cartoonReplayStandRoom.png");
        geometry["cartoonReplayStand"] = QJsonObject{
            {"page", room.stack()->currentIndex()},
            {"frame", testsupport::rectJson(room.standRoom()->frame()->geometry())}};
    }

    // The live cartoon room's stand layout: alone, then in a group class with
    // the strip as a column beside the video and as a row above it while the
    // speaking panel is open.
    {
        CartoonRoom room;
        room.setWindowFlag(Qt::FramelessWindowHint);
        room.resize(kWindow);
        room.initRoom(lesson(0, 0));
        ok &= testsupport::shootScreen(&room, out + "/cartoonStandRoom.png");
        CartoonStandRoom *stand = room.standRoom();
        geometry["cartoonStand"] = QJsonObject{{"page", room.stack()->currentIndex()},
                                               {"video", testsupport::rectJson(stand->videoArea()->geometry())},
                                               {"bar", testsupport::rectJson(stand->bottomBar()->geometry())}};
    }
    {
        // Declared before the room, which is handed plain pointers to these members: the room is
        // destroyed first and is not left holding pointers to deleted ones.
        std::vector<std::unique_ptr<VideoUser>> members;
        const char *const names[] = {"小明", "小红", "小刚", "小丽", "小强"};
        for (int i = 0; i < 5; ++i) {
            members.push_back(std::make_unique<VideoUser>(
                QJsonObject{{"id", QStringLiteral("s-%1").arg(i)},
                            {"type", "student"},
                            {"isLocal", i == 0},
                            {"isOnline", true},
                            {"info", QJsonObject{{"studentName", QString::fromUtf8(names[i])}}}}));
        }
        CartoonRoom room;
        room.setWindowFlag(Qt::FramelessWindowHint);
        room.resize(kWindow);
        QJsonObject group = lesson(0, 0);
        // Has to be in the lesson before initRoom reads it; the members join after that.
        group["isGroupRoom"] = true;
        room.initRoom(group);
        for (const auto &m : members)
            room.addVideoUser(m.get());
        CartoonStandRoom *stand = room.standRoom();
        // Reads the places anew at each call, so the same lambda serves for the column and, later,
        // for the row. The first tile stands for all of them.
        auto place = [stand] {
            return QJsonObject{{"tile", testsupport::rectJson(stand->groupList()->tiles().at(0)->geometry())},
                               {"list", testsupport::rectJson(stand->groupList()->geometry())},
                               {"video", testsupport::rectJson(stand->videoArea()->geometry())},
                               {"panel", testsupport::rectJson(stand->handsUpPanel()->geometry())}};
        };
        ok &= testsupport::shootScreen(&room, out + "/cartoonStandGroupRoom.png");
        // Taken before onHandsUp, which changes this same room: the tiles grow from 174 x 131 to
        // 216 x 162 and the list moves from the right edge to the top.
        geometry["cartoonStandGroup"] = place();
        room.onHandsUp(true, false, false);
        ok &= testsupport::shootScreen(&room, out + "/cartoonStandSpeakingRoom.png");
        geometry["cartoonStandSpeaking"] = place();
    }

    QFile file(out + "/geometry.json");
    // The write is tried only when the file opened, and an error gives -1, which fails the
    // comparison. The file is flushed and closed when main returns, before the waiting test reads
    // it.
    ok &= file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(geometry).toJson()) > 0;
    std::fprintf(stderr, "%s\n", ok ? "pictures written" : "a picture was not written");
    return ok ? 0 : 1;
}
