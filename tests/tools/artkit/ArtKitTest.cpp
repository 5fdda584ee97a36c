// The kit that the *_artgen programs draw with: the pictures and animations
// it writes read back as drawn, in folders it makes, and its main's exit code
// tells whether everything was written.
#include "artkit/ArtKit.h"

#include "TempDir.h"
#include "apng/ApngDecoder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <QString>

#include <string>
#include <vector>

namespace {

QString qstr(const std::string &text)
{
    return QString::fromStdString(text);
}

// A 16 by 10 canvas with a mark over x 3 to 7 and y 2 to 5. The mark lies off centre, so a flipped
// picture does not compare equal: mirrored left to right, it would cover x 8 to 12.
QImage picture(const QColor &fill, const QColor &mark)
{
    QImage image = artkit::canvas(16, 10, fill);
    QPainter painter(&image);
    painter.fillRect(QRect(3, 2, 5, 4), mark);
    return image;
}

TEST(ArtKit, PicturesAndAnimationsReadBackAsDrawnInFoldersTheKitMakes)
{
    const testsupport::TempDir tmp;
    const QString root = qstr(tmp.path());

    const QImage still = picture(Qt::transparent, QColor(200, 30, 40));
    ASSERT_TRUE(artkit::save(still, root, "a/b/still.png"));
    // QImage's == also compares the pixel format, and the PNG reader picks its own, so the picture
    // read is converted first.
    EXPECT_EQ(QImage(root + "/a/b/still.png").convertToFormat(QImage::Format_ARGB32), still);

    const QVector<QImage> drawn{picture(Qt::white, Qt::blue), picture(Qt::black, Qt::yellow)};
    ASSERT_TRUE(artkit::saveApng(root, "c/d/moving.png", drawn.first().size(), artkit::frames(drawn, 120), 0));
    QFile file(root + "/c/d/moving.png");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    apng::ApngDecoder decoder;
    ASSERT_TRUE(decoder.decode(file.readAll())) << decoder.errorString().toStdString();
    EXPECT_TRUE(decoder.isAnimated());
    // In an animated PNG, 0 plays means that it repeats without end.
    EXPECT_EQ(decoder.numPlays(), 0);
    // A wrong count ends the test here, because the loop indexes the decoded frames by the number
    // drawn.
    ASSERT_EQ(decoder.frames().size(), drawn.size());
    for (int i = 0; i < drawn.size(); ++i) {
        EXPECT_EQ(decoder.frames().at(i).convertToFormat(QImage::Format_ARGB32), drawn.at(i)) << i;
        EXPECT_EQ(decoder.delays().at(i), 120) << i;
    }

    // A folder that cannot be made (a file stands in its place).
    tmp.write("taken", "a file");
    EXPECT_FALSE(artkit::save(still, root, "taken/still.png"));
    EXPECT_FALSE(artkit::saveApng(root, "taken/moving.png", drawn.first().size(), artkit::frames(drawn, 120), 0));
}

TEST(ArtKit, RunsExitCodeTellsWhetherEverythingWasWritten)
{
    struct Case
    {
        const char *name;
        // Whether argv names a folder. The case without one has drawn true, so its exit code 2 can
        // come only from the missing folder.
        bool withFolder;
        bool drawn;
        int exitCode;
    };
    const Case cases[] = {
        {"no images folder", false, true, 2},
        {"a picture not written", true, false, 1},
        {"everything written", true, true, 0},
    };
    for (const Case &c : cases) {
        std::string program = "kwotest_artgen";
        std::string folder = "/images";
        std::vector<char *> argv{&program[0]};
        if (c.withFolder)
            argv.push_back(&folder[0]);
        // Counted before the closing null is added, as for a real main: with a folder, argc is 2
        // and argv holds three pointers.
        int argc = int(argv.size());
        argv.push_back(nullptr);
        QString given;
        const int code = artkit::run(argc, argv.data(), [&](const QString &root) {
            given = root;
            return c.drawn;
        });
        EXPECT_EQ(code, c.exitCode) << c.name;
        // When the callback is not called, given stays null and equals QString().
        EXPECT_EQ(given, c.withFolder ? QStringLiteral("/images") : QString()) << c.name;
    }
}

} // namespace
