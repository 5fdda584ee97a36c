// The program-wide sound-effect player: one instance, file URLs, a new
// effect stopping the one before, and its end with the application.
#include "PkTestSupport.h"

#include <QtTestHelpers.h>

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>

// Checks that every call to instance() gives the same player, that no parent object owns it, and
// that a path is handed to it as a local file URL.
TEST(AudioPlayer, OneInstanceWithoutParentThatPlaysFileUrls)
{
    pktest::useClientPictureFolder();
    AudioPlayer *player = AudioPlayer::instance();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(AudioPlayer::instance(), player);
    EXPECT_EQ(player->parent(), nullptr);

    const QString path = AudioPlayer::effectPath(QStringLiteral("matching.wav"));
    EXPECT_EQ(path, QString::fromUtf8(KWO_CLIENT_IMAGES) + QStringLiteral("/audio/matching.wav"));
    EXPECT_TRUE(QFile::exists(path)) << "the generated effect is missing";
    player->playFile(path);
    const QUrl url = player->media().request().url();
    EXPECT_TRUE(url.isLocalFile());
    EXPECT_EQ(url, QUrl::fromLocalFile(path));
    // The player is shared by all tests of this program, so it is not left running for the next
    // one.
    player->stop();
}

TEST(AudioPlayer, ASecondEffectStopsTheFirstBeforeTakingItsPlace)
{
    pktest::useClientPictureFolder();
    AudioPlayer *player = AudioPlayer::instance();
    const QString first = AudioPlayer::effectPath(QStringLiteral("goldFall.wav"));
    const QString second = AudioPlayer::effectPath(QStringLiteral("correctAddOne.wav"));
    QList<QMediaPlayer::State> stateWhenChanged;
    QStringList media;
    // The player outlives this test, while the lambda refers to its local lists. The connection is
    // tied to this object, which is declared after the lists and so is destroyed, and
    // disconnected, before them.
    QObject context;
    QObject::connect(player, &QMediaPlayer::mediaChanged, &context, [&](const QMediaContent &content) {
        media << content.request().url().toLocalFile();
        stateWhenChanged << player->state();
    });
    player->playFile(first);
    // Without a media backend the player never reaches the playing state, so that is checked only
    // where one is available; the order of the media is checked either way.
    const bool backend = player->availability() == QMultimedia::Available;
    if (backend) {
        EXPECT_TRUE(testsupport::waitUntil([&] { return player->state() == QMediaPlayer::PlayingState; }, 5000));
    }
    player->playFile(second);
    EXPECT_EQ(media, QStringList({first, second}));
    ASSERT_EQ(stateWhenChanged.size(), 2);
    // The state is noted at the moment the media changes, so it tells whether the first effect was
    // stopped before the second took its place.
    EXPECT_EQ(stateWhenChanged.at(1), QMediaPlayer::StoppedState) << "the first effect still ran";
    if (backend) {
        EXPECT_EQ(player->state(), QMediaPlayer::PlayingState);
    }
    player->stop();
}

TEST(AudioPlayer, WithoutAPictureFolderNothingIsPlayed)
{
    const QStringList saved = QDir::searchPaths(QStringLiteral("imageDir"));
    QDir::setSearchPaths(QStringLiteral("imageDir"), {});
    // Clears what an earlier test may have loaded; otherwise the null check below could not show
    // that playEffect set nothing.
    AudioPlayer::instance()->setMedia(QMediaContent());
    EXPECT_TRUE(AudioPlayer::effectPath(QStringLiteral("matching.wav")).isEmpty());
    AudioPlayer::playEffect(QStringLiteral("matching.wav"));
    EXPECT_TRUE(AudioPlayer::instance()->media().isNull());
    // Search paths hold for the whole process, so later tests would find no pictures or sounds
    // without this.
    QDir::setSearchPaths(QStringLiteral("imageDir"), saved);
}

// Needs a process of its own, because the test program's application object must outlive the
// tests. The probe prints when its player goes and whether one exists afterwards, and its exit
// code is 1 if two calls to instance() differ.
TEST(AudioPlayer, GoesOnceWhileTheApplicationObjectEnds)
{
    QProcess probe;
    probe.start(QString::fromUtf8(KWO_AUDIO_EXIT_PROBE), QStringList());
    ASSERT_TRUE(probe.waitForFinished(30000));
    EXPECT_EQ(probe.exitCode(), 0);
    const QString output = QString::fromUtf8(probe.readAllStandardOutput());
    // Exactly one line means that the player was deleted once; none would mean that it was never
    // deleted.
    EXPECT_EQ(output.count(QStringLiteral("player deleted")), 1) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("player deleted while the application existed")))
        << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("no player after the application"))) << output.toStdString();
}
