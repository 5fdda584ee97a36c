// Under a real X server with OpenGL: video tiles on a magenta stage, one
// never given a frame (its default frame styled green), solid I420 colours,
// a 641 x 481 stripe frame shown pixel for pixel, and tiles with rounded
// corners. Writes the screen's picture of the stage to <out>/stage.png and
// the tiles' places and inputs to <out>/tiles.json, with the turn of the
// event loop on which each tile set up its GL surface ("setUps": the
// loop's turns by then, and whether the stage was on screen);
// then moves a tile into another window and pictures that window to
// <out>/moved.png.
//   kwotile_shot <out folder> [luminance]
// "luminance" gives the program an OpenGL 2.1 context without single-channel
// red textures, so that the tiles take their luminance upload path.
// Exit code 0 when the picture and the report were written.
#include "lesson/KWOOpenGLWidget.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSurfaceFormat>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ScreenShot.h"

namespace {

struct Yuv
{
    uchar y, u, v;
};

// Solid colours; the test works out what the shader makes of each.
const Yuv kSolids[] = {{81, 90, 240}, {145, 54, 34}, {41, 240, 110}, {128, 128, 128}, {235, 128, 128}};
const Yuv kRounded = {170, 166, 16};

std::vector<uchar> solidFrame(uint w, uint h, Yuv c)
{
    const size_t luma = size_t(w) * h;
    const size_t chroma = size_t(w / 2) * (h / 2);
    std::vector<uchar> frame(luma + 2 * chroma, c.y);
    std::fill(frame.begin() + luma, frame.begin() + luma + chroma, c.u);
    std::fill(frame.begin() + luma + chroma, frame.end(), c.v);
    return frame;
}

// Vertical stripes 32 pixels wide (bright, dark, ...) over the whole height;
// the upper half tinted red through V, so that the frame's top is known.
std::vector<uchar> stripeFrame(uint w, uint h)
{
    const size_t luma = size_t(w) * h;
    const uint cw = w / 2, ch = h / 2;
    std::vector<uchar> frame(luma + 2 * size_t(cw) * ch, 128);
    for (uint y = 0; y < h; ++y)
        for (uint x = 0; x < w; ++x)
            frame[size_t(y) * w + x] = (x / 32) % 2 ? 30 : 220;
    uchar *v = frame.data() + luma + size_t(cw) * ch;
    for (uint y = 0; y < ch / 2; ++y)
        std::memset(v + size_t(y) * cw, 170, cw);
    return frame;
}

KWOOpenGLWidget *tileAt(QWidget *stage, const QRect &rect)
{
    auto *tile = new KWOOpenGLWidget(stage);
    tile->setGeometry(rect);
    return tile;
}

QJsonObject placed(KWOOpenGLWidget *tile)
{
    return testsupport::rectJson(tile->geometry());
}

QJsonArray yuvJson(Yuv c)
{
    return QJsonArray{c.y, c.u, c.v};
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    const bool luminance = argc > 2 && std::strcmp(argv[2], "luminance") == 0;
    if (luminance) {
        qputenv("MESA_GL_VERSION_OVERRIDE", "2.1");
        qputenv("MESA_EXTENSION_OVERRIDE", "-GL_ARB_texture_rg");
    }
    // The surface format the client sets at start.
    QSurfaceFormat format;
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    format.setProfile(QSurfaceFormat::CoreProfile);
    QSurfaceFormat::setDefaultFormat(format);
    QApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);

    QWidget stage;
    stage.setObjectName(QStringLiteral("stage"));
    stage.setStyleSheet(QStringLiteral("QWidget#stage{background:#FF00FF;}"));
    stage.setWindowFlag(Qt::FramelessWindowHint);
    stage.setGeometry(0, 0, 1000, 640);
    QJsonObject report;

    KWOOpenGLWidget *empty = tileAt(&stage, QRect(10, 10, 80, 60));
    empty->setDefaultFrameStyle(QString(), QStringLiteral("#00FF00"), false);
    report["empty"] = placed(empty);

    std::vector<std::vector<uchar>> frames; // each frame stays alive, as the bridge's would
    QJsonArray solids;
    KWOOpenGLWidget *firstSolid = nullptr;
    int x = 100;
    for (const Yuv &c : kSolids) {
        KWOOpenGLWidget *tile = tileAt(&stage, QRect(x, 10, 80, 60));
        frames.push_back(solidFrame(64, 48, c));
        tile->slotReceiveVideoData(frames.back().data(), 64, 48);
        solids.append(QJsonObject{{"rect", placed(tile)}, {"yuv", yuvJson(c)}});
        if (!firstSolid)
            firstSolid = tile;
        x += 90;
    }
    report["solids"] = solids;

    KWOOpenGLWidget *stripes = tileAt(&stage, QRect(10, 80, 641, 481));
    frames.push_back(stripeFrame(641, 481));
    stripes->slotReceiveVideoData(frames.back().data(), 641, 481);
    report["stripes"] = placed(stripes);

    QJsonObject rounded{{"yuv", yuvJson(kRounded)}};
    const struct
    {
        const char *name;
        double radius;
        bool all;
    } masks[] = {{"square", 0, false}, {"all", 8, true}, {"top", 8, false}};
    int y = 80;
    for (const auto &m : masks) {
        KWOOpenGLWidget *tile = new KWOOpenGLWidget(&stage);
        tile->setRadius(m.radius, m.all);
        tile->setGeometry(680, y, 100, 60);
        frames.push_back(solidFrame(32, 16, kRounded));
        tile->slotReceiveVideoData(frames.back().data(), 32, 16);
        rounded[m.name] = placed(tile);
        y += 80;
    }
    report["rounded"] = rounded;

    // Counts the event loop's turns: a zero-interval timer fires on each.
    int turns = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&turns] { ++turns; });
    ticker.start();
    QJsonArray setUps;
    for (KWOOpenGLWidget *tile : stage.findChildren<KWOOpenGLWidget *>()) {
        QObject::connect(tile, &QOpenGLWidget::resized, &stage, [&] {
            const QWindow *window = stage.windowHandle();
            setUps.append(QJsonObject{{"turn", turns}, {"onScreen", window && window->isExposed()}});
        });
    }
    stage.show();
    bool ok = testsupport::shootScreen(&stage, out + "/stage.png", 40);
    ticker.stop();
    report["setUps"] = setUps;
    report["tiles"] = stage.findChildren<KWOOpenGLWidget *>().size();
    report["redTextures"] = stripes->usesRedTextures();
    report["emptyHasFrame"] = empty->hasFrame();
    report["emptyDefaultShown"] = !empty->defaultFrame()->isHidden();

    // A shown tile moved into another window gets a new GL context there and
    // draws its last frame again.
    QWidget elsewhere;
    elsewhere.setWindowFlag(Qt::FramelessWindowHint);
    elsewhere.setGeometry(0, 660, 200, 100);
    firstSolid->setParent(&elsewhere);
    firstSolid->move(10, 10);
    firstSolid->show();
    elsewhere.show();
    ok &= testsupport::shootScreen(&elsewhere, out + "/moved.png", 40);
    report["moved"] = QJsonObject{{"rect", placed(firstSolid)}, {"yuv", yuvJson(kSolids[0])}};

    QFile file(out + "/tiles.json");
    ok &= file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(report).toJson()) > 0;
    std::fprintf(stderr, "%s\n", ok ? "pictures written" : "a picture was not written");
    return ok ? 0 : 1;
}
