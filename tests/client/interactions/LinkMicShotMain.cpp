// Pictures the video link-mic window on a real X server: the waiting page,
// then a chosen student whose video frames reach the tile. Writes
// linkMicWaiting.png and linkMicOnStage.png into the folder given as the one
// argument; exit code 0 when both were written.
#include "interactions/AVideoLinkMicWidget.h"
#include "lesson/KWOOpenGLWidget.h"
#include "lesson/VideoUser.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QScreen>
#include <QVector>
#include <QWindow>

#include "ScreenShot.h"

namespace {

// An I420 frame: a horizontal brightness ramp with blue and red tints.
QVector<uchar> frame(int width, int height)
{
    QVector<uchar> data(width * height * 3 / 2);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            data[y * width + x] = uchar(40 + 180 * x / width);
    std::fill(data.begin() + width * height, data.begin() + width * height * 5 / 4, uchar(170));
    std::fill(data.begin() + width * height * 5 / 4, data.end(), uchar(90));
    return data;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    app.setProperty("qvzStudentId", QStringLiteral("s-local"));

    QWidget room;
    room.setObjectName(QStringLiteral("room"));
    room.setStyleSheet(QStringLiteral("QWidget#room{background:#2F3B52;}"));
    room.resize(400, 420);
    auto *window = new AVideoLinkMicWidget(&room);
    window->setFixedSize(314, 341);
    window->move(40, 40);
    window->setMoveRect(room.rect());
    window->resetState();
    window->show();
    room.show();
    testsupport::processEventsFor(300);
    bool ok = testsupport::shootWindow(&room, out + QStringLiteral("/linkMicWaiting.png"));

    VideoUser student(QJsonObject{{"id", "tav_s_2"}, {"type", "2"}, {"isOnline", true}, {"enableVideo", true}});
    window->setStudentInfo(QVariantMap{{"qvzStudentId", "s-2"}, {"studentName", QStringLiteral("小红")}});
    window->setVideoUser(&student);
    QVector<uchar> picture = frame(320, 240);
    for (int i = 0; i < 5; ++i) {
        emit student.signalReceiveVideoData(picture.data(), 320, 240);
        testsupport::processEventsFor(40);
    }
    testsupport::processEventsFor(300);
    ok = testsupport::shootWindow(&room, out + QStringLiteral("/linkMicOnStage.png")) && ok;
    const bool framed = window->videoTile()->hasFrame() && window->videoTile()->frameSize() == QSize(320, 240);
    window->setVideoUser(nullptr);
    return !ok ? 1 : (framed ? 0 : 3);
}
