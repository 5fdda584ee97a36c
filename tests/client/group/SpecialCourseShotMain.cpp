// Under a real X server: the special-course panel in both skins at the
// size of the live sit layout's column (360 x 718), with the student's own
// camera showing a picture, two teammates on line (one speaking), one who
// has left and a free tile; pictured into <output folder>/<skin>.png, with
// the places of the camera and the teammate tiles written as one JSON
// object to <output folder>/geometry.json.
//   kwogroup_special_shot <output folder> <folder of the teammates' pictures>
// Exit code 0 when every picture was written.
#include "lesson/KWOOpenGLWidget.h"
#include "group/NormalSpecialCourseWidget.h"
#include "group/SpecialCourseCameraTile.h"
#include "group/SpecialCourseTeammateTile.h"
#include "group/SpecialCourseWidget.h"
#include "lesson/VideoUser.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <cstdio>
#include <memory>
#include <vector>

#include "ScreenShot.h"

namespace {

const QSize kPanel(360, 718);

// Makes a member with audio and video both enabled, so what tells the four members apart is the
// id, the name and the local and online flags.
std::unique_ptr<VideoUser> member(const QString &id, const QString &name, bool local, bool online)
{
    QJsonObject json{{"id", "tav_s_" + id},
                     {"type", "student"},
                     {"isLocal", local},
                     {"isOnline", online},
                     {"enableAudio", true},
                     {"enableVideo", true},
                     {"isSpecialCourseStudent", true},
                     {"info", QJsonObject{{"studentName", name}, {"qvzStudentId", id}}}};
    auto user = std::make_unique<VideoUser>(json);
    // Set before the member is bound to the panel: with the tutor not in class the camera tile
    // shows its placeholder page, and the fed picture would stay unseen.
    user->setTutorTakeLessons(true);
    return user;
}

// A soft colour gradient as the student's camera picture.
void feedPicture(KWOOpenGLWidget *video)
{
    const uint w = 160, h = 120;
    // One full plane and two quarter planes: 160 * 120 = 19200 bytes of brightness, then 4800 for
    // each colour plane, 28800 in all.
    std::vector<uchar> frame(w * h * 3 / 2);
    for (uint y = 0; y < h; ++y)
        for (uint x = 0; x < w; ++x)
            frame[y * w + x] = uchar(60 + (x + y) % 140);
    std::fill(frame.begin() + w * h, frame.begin() + w * h * 5 / 4, uchar(150));
    // The second colour plane starts at 19200 + 4800 = 24000 and fills the rest.
    std::fill(frame.begin() + w * h * 5 / 4, frame.end(), uchar(110));
    // The buffer lives only as long as this function, so the pointer passed here is good for the
    // length of the call.
    video->slotReceiveVideoData(frame.data(), w, h);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString pictures = QString::fromLocal8Bit(argv[2]);
    const QString resDir = out + "/resDir";
    QDir().mkpath(resDir);
    // File names that start with "resDir:" are now looked up in this folder.
    QDir::setSearchPaths("resDir", {resDir});
    bool ok = true;
    const QStringList names{QStringLiteral("甲同学"), QStringLiteral("乙同学"), QStringLiteral("丙同学")};
    for (int i = 0; i < names.size(); ++i) {
        const QString avatar = QStringLiteral("%1/avatar%2.png").arg(pictures).arg(i + 1);
        // The number moves up by one to match the member ids: avatar1.png becomes member_2.png for
        // the first teammate, since id 1 is the student. QFile::copy fails when the target exists,
        // so the output folder has to be a fresh one.
        if (!QFile::copy(avatar, QStringLiteral("%1/member_%2.png").arg(resDir).arg(i + 2))) {
            std::fprintf(stderr, "%s was not copied\n", qPrintable(avatar));
            ok = false;
        }
    }

    QJsonObject geometry;
    for (const bool cartoon : {false, true}) {
        // Built anew in each round, so the second skin starts without widgets or members of the
        // first.
        QWidget host;
        host.setWindowFlag(Qt::FramelessWindowHint);
        host.setStyleSheet(cartoon ? QStringLiteral("QWidget#host{background:#BC8532;}")
                                   : QStringLiteral("QWidget#host{background:#F5F5F5;}"));
        // The style sheet selects by this name, which keeps the background colour off the child
        // widgets.
        host.setObjectName(QStringLiteral("host"));
        host.setAttribute(Qt::WA_StyledBackground, true);
        host.setFixedSize(kPanel);
        auto *column = new QVBoxLayout(&host);
        column->setContentsMargins(0, 0, 0, 0);
        SpecialCoursePanel *panel = cartoon ? static_cast<SpecialCoursePanel *>(new SpecialCourseWidget(&host))
                                            : new NormalSpecialCourseWidget(&host);
        column->addWidget(panel);

        auto self = member("1", QStringLiteral("我"), true, true);
        // Declared after the host, so the members are destroyed first while the panel still
        // exists; the tiles have to cope with a bound member going away.
        std::vector<std::unique_ptr<VideoUser>> mates;
        mates.push_back(member("2", names[0], false, true));
        mates.push_back(member("3", names[1], false, true));
        mates.push_back(member("4", names[2], false, false));
        panel->setTeammateUser(self.get());
        for (auto &mate : mates)
            panel->setTeammateUser(mate.get());
        // A volume of 30 lies above the 10 from which a tile shows its speaking ring. It is
        // reported after the binding, because the tile learns of it from its bound member.
        mates[1]->updateVolume(30, 1, 1);
        host.show();
        testsupport::settleExposed(&host);
        feedPicture(panel->cameraTile()->videoSurface());

        const QString name = cartoon ? QStringLiteral("cartoonSpecialCourse") : QStringLiteral("normalSpecialCourse");
        // The result is gathered with &=, so a failed picture is remembered and the next skin is
        // still taken.
        ok &= testsupport::shootScreen(&host, out + "/" + name + ".png");
        QJsonArray tiles;
        // Places are mapped to the panel, whatever widgets lie between it and the tile. The free
        // tile is in the list too, so the array has an entry more than there are teammates.
        for (SpecialCourseTeammateTile *tile : panel->teammateTiles())
            tiles.append(testsupport::rectJson(QRect(tile->mapTo(panel, QPoint(0, 0)), tile->size())));
        SpecialCourseCameraTile *camera = panel->cameraTile();
        geometry[name] = QJsonObject{{"camera", testsupport::rectJson(QRect(camera->mapTo(panel, QPoint(0, 0)),
                                                                            camera->videoContainer()->size()))},
                                     {"tiles", tiles}};
    }

    QFile file(out + "/geometry.json");
    // The write is tried only after a successful open; a result of -1 or 0 counts as a failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(geometry).toJson()) <= 0) {
        std::fprintf(stderr, "%s was not written\n", qPrintable(file.fileName()));
        ok = false;
    }
    std::fprintf(stderr, "%s\n", ok ? "pictures written" : "a picture was not written");
    return ok ? 0 : 1;
}
