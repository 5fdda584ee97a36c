// Under a real X server: the live room in its sit and stand layouts, the
// cartoon room in its sit layout and the cartoon replay in its stand layout, each shown at 1220 x 718, pictured into
// <output folder>/<name>.png, with the places of their parts written as one
// JSON object to <output folder>/geometry.json.
//   kworooms_shot <output folder>
// Exit code 0 when every picture was written.
#include <AChatListWidget.h>
#include <CartoonRoom.h>
#include <CartoonSitRoom.h>
#include <KWOOpenGLWidget.h>
#include <LivingRoomBottomWidget.h>
#include <VideoUser.h>
#include <NormalRoom.h>
#include <NormalSitRoom.h>
#include <NormalStandRoom.h>
#include <ReplayCartoonRoom.h>
#include <ReplayCartoonStandRoom.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QStackedWidget>
#include <QWindow>
#include <cstdio>

#include "ScreenShot.h"

namespace {

// Each room is resized to this before it is shown, so rectangles from different runs and rooms can
// be compared.
const QSize kWindow(1220, 718);

// Builds the data that opens a room. The room type picks the layout: the blocks below pass 1 for a
// sit layout and 0 for a stand layout, with course type 0 throughout.
QJsonObject lesson(int roomType, int courseType)
{
    return QJsonObject{{"roomType", roomType},   {"courseType", courseType}, {"userFlag", "1001"},
                       {"userName", "小明"},       {"bLivingStart", true},     {"muteStatus", false}};
}

} // namespace

// Each room lives in its own block, so it is destroyed before the next one is made and cannot
// cover it on the screen. Success is gathered in ok, and the JSON file is still written after a
// failed picture.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Checked after QApplication is built, because that takes Qt's own options out of argc and
    // argv: with "-platform xcb" alone, argc is back to 1 here.
    if (argc < 2)
        return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    bool ok = true;
    QJsonObject geometry;

    {
        NormalRoom room;
        // Set while the room is still hidden, since changing the flags of a visible window hides
        // it.
        room.setWindowFlag(Qt::FramelessWindowHint);
        room.resize(kWindow);
        room.setData(lesson(1, 0));
        // The &= evaluates its right side even when ok is already false, so one failed picture
        // does not stop the others.
        ok &= testsupport::shootScreen(&room, out + "/normalSitRoom.png");
        NormalSitRoom *sit = room.sitRoom();
        // Read after the shot, once the room has been shown and laid out. These rectangles are
        // relative to each part's own parent.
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
        // Maps a part into the sit page's coordinates, whatever container it lies in: a part at
        // (10, 5) in a panel at (900, 0) gives (910, 5). The page must be an ancestor of the
        // widget.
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
        geometry["cartoonReplayStand"] =
            QJsonObject{{"page", room.stack()->currentIndex()}, {"frame", testsupport::rectJson(room.standRoom()->frame()->geometry())}};
    }

    QFile file(out + "/geometry.json");
    // The && keeps write() from running on a file that did not open; a failed write returns -1 and
    // also clears ok.
    ok &= file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(geometry).toJson()) > 0;
    std::fprintf(stderr, "%s\n", ok ? "pictures written" : "a picture was not written");
    return ok ? 0 : 1;
}
