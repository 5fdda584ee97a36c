#include <playback/PlayBack.h>

#include <QAbstractButton>
#include <QFile>
#include <QMediaPlayer>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <QtEndian>

#include <cmath>
#include <iostream>

#include <gtest/gtest.h>

#include "QtTestHelpers.h"
#include "TempDir.h"

using testsupport::qstr;

namespace {

constexpr qint64 kPlayStart = 1700000000000;

// Writes a mono 16-bit PCM WAV file holding a quiet tone.
QString writeWav(const testsupport::TempDir &dir, const char *name, int seconds)
{
    const int rate = 8000;
    const int samples = rate * seconds;
    QByteArray data(samples * 2, '\0');
    for (int i = 0; i < samples; ++i) {
        const qint16 v = static_cast<qint16>(3000 * std::sin(2 * M_PI * 440 * i / rate));
        qToLittleEndian<qint16>(v, data.data() + 2 * i);
    }
    QByteArray wav;
    auto u32 = [&wav](quint32 v) {
        char b[4];
        qToLittleEndian<quint32>(v, b);
        wav.append(b, 4);
    };
    auto u16 = [&wav](quint16 v) {
        char b[2];
        qToLittleEndian<quint16>(v, b);
        wav.append(b, 2);
    };
    wav.append("RIFF");
    u32(36 + data.size());
    wav.append("WAVEfmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(rate);
    u32(rate * 2); // bytes per second
    u16(2);        // block align
    u16(16);       // bits per sample
    wav.append("data");
    u32(data.size());
    wav.append(data);
    const QString path = qstr(dir.file(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(wav) != wav.size())
        return QString();
    return path;
}

// Whether this machine has a Qt Multimedia back end at all. Without one
// every stream must fail, and the tests check that it does.
bool mediaBackEndAvailable()
{
    QMediaPlayer probe;
    return probe.availability() == QMultimedia::Available;
}

PlayBackPoint chatPoint(qint64 offsetMs, const char *text)
{
    return {kPlayStart + offsetMs,
            QStringLiteral(R"(2020201|{"body":"{\"text\":\"%1\"}"})").arg(QString::fromUtf8(text))};
}

PlayBackPoint votePoint(qint64 offsetMs)
{
    return {kPlayStart + offsetMs, QStringLiteral(R"(1000100|{"body":"{\"code\":1000005,\"data\":{}}"})")};
}

class PlayBackTest : public ::testing::Test
{
protected:
    testsupport::TempDir tmp;
    PlayBack player;
};

TEST_F(PlayBackTest, RefusesParametersItCannotPlayFromTheEventLoop)
{
    const struct
    {
        const char *what;
        PlayBackParam param;
    } cases[] = {
        {"one stream without url", {4, kPlayStart, QString(), QString(), kPlayStart + 1000, 0}},
        {"two streams without camera", {3, kPlayStart, QStringLiteral("/tmp/cw.mp4"), QString(), kPlayStart, 0}},
        {"two streams without courseware",
         {3, kPlayStart, QStringLiteral(" "), QStringLiteral("/tmp/c.mp4"), kPlayStart, 0}},
        {"unknown type", {7, kPlayStart, QStringLiteral("/tmp/a.mp4"), QString(), kPlayStart, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QSignalSpy started(&player, &PlayBack::signal_out_start_play);
        player.StartPlay(c.param, {});
        EXPECT_EQ(started.count(), 0) << "the answer must not come from inside StartPlay";
        ASSERT_TRUE(testsupport::waitForSignal(started, 5000));
        ASSERT_EQ(started.count(), 1);
        EXPECT_FALSE(started.at(0).at(0).toBool());
        EXPECT_FALSE(player.lastError().isEmpty());
        EXPECT_FALSE(player.isStarted());
        EXPECT_FALSE(player.isPlaying());
    }
}

TEST_F(PlayBackTest, MissingFileFails)
{
    PlayBackParam param{4, kPlayStart, qstr(tmp.file("missing.wav")), QString(), kPlayStart + 3000, 0};
    QSignalSpy started(&player, &PlayBack::signal_out_start_play);
    player.StartPlay(param, {chatPoint(0, "x")});
    ASSERT_TRUE(testsupport::waitForSignal(started, 20000));
    EXPECT_FALSE(started.at(0).at(0).toBool());
    EXPECT_FALSE(player.lastError().isEmpty());
    EXPECT_FALSE(player.isStarted());
}

TEST_F(PlayBackTest, OneBadStreamOfTwoFailsTheStart)
{
    const QString wav = writeWav(tmp, "cw.wav", 2);
    ASSERT_FALSE(wav.isEmpty());
    PlayBackParam param{3, kPlayStart, wav, qstr(tmp.file("no-camera.wav")), kPlayStart + 2000, 0};
    QSignalSpy started(&player, &PlayBack::signal_out_start_play);
    player.StartPlay(param, {});
    ASSERT_TRUE(testsupport::waitForSignal(started, 20000));
    EXPECT_FALSE(started.at(0).at(0).toBool());
    EXPECT_FALSE(player.isStarted());
    // No second answer follows.
    QTest::qWait(200);
    EXPECT_EQ(started.count(), 1);
}

// Plays a WAV file made here. Where the machine can decode it, the replay
// runs: chat and classroom messages come out in step, pause and seek work.
// Where it cannot (no media back end or no decoder installed), the start must
// fail with a reason instead of pretending to play.
TEST_F(PlayBackTest, PlaysAGeneratedFileOrReportsWhyItCannot)
{
    const QString wav = writeWav(tmp, "lesson.wav", 3);
    ASSERT_FALSE(wav.isEmpty());
    const bool backEnd = mediaBackEndAvailable();

    QSignalSpy started(&player, &PlayBack::signal_out_start_play);
    QSignalSpy breakpoints(&player, &PlayBack::signal_feedback_breakpoints);
    QSignalSpy chat(&player, &PlayBack::signal_update_im);
    QSignalSpy messages(&player, &PlayBack::signal_playback_msg);
    QSignalSpy cleared(&player, &PlayBack::signal_clean_im);
    player.StartPlay({4, kPlayStart, wav, QString(), kPlayStart + 3000, 0},
                     {chatPoint(300, "hello"), votePoint(800), chatPoint(2500, "late")});
    ASSERT_TRUE(testsupport::waitForSignal(started, 20000));
    const bool played = started.at(0).at(0).toBool();

    if (!backEnd) {
        std::cout << "[ NOTE     ] this machine has no media back end: " << player.lastError().toStdString()
                  << std::endl;
        EXPECT_FALSE(played) << "reported success without a media back end";
        EXPECT_FALSE(player.lastError().isEmpty());
        EXPECT_FALSE(player.isStarted());
        EXPECT_EQ(breakpoints.count(), 0);
        EXPECT_EQ(messages.count(), 0);
        // Pause and seek on a player that did not start do nothing.
        player.SetPlayPause();
        player.SeekCWVideo(1);
        EXPECT_EQ(cleared.count(), 0);
        return;
    }

    // With a back end the generated file must play.
    ASSERT_TRUE(played) << player.lastError().toStdString();
    EXPECT_TRUE(player.isStarted());
    EXPECT_TRUE(player.isPlaying());
    ASSERT_EQ(breakpoints.count(), 1);
    const QJsonArray points = breakpoints.at(0).at(0).toJsonArray();
    ASSERT_EQ(points.size(), 1);
    EXPECT_EQ(points.at(0).toObject().value("msgType").toInt(), 1000005);

    ASSERT_TRUE(testsupport::waitUntil([&] { return messages.count() >= 1; }, 10000));
    EXPECT_EQ(messages.at(0).at(0).value<long>(), 1000005L);
    ASSERT_GE(chat.count(), 1);
    EXPECT_TRUE(chat.at(0).at(0).toStringList().value(0).contains("hello"));

    player.SetPlayPause();
    EXPECT_TRUE(testsupport::waitUntil([&] { return !player.isPlaying(); }, 5000));
    player.SeekCWVideo(0);
    EXPECT_GE(cleared.count(), 1);
    player.SetPlayPause();
    EXPECT_TRUE(testsupport::waitUntil([&] { return player.isPlaying(); }, 5000));

    // At the end the replay stops; playing again starts it over with the chat
    // rebuilt from the beginning.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !player.isPlaying(); }, 15000));
    const int clearsAtEnd = cleared.count();
    player.SetPlayPause();
    EXPECT_EQ(cleared.count(), clearsAtEnd + 1);
    EXPECT_TRUE(testsupport::waitUntil([&] { return player.isPlaying(); }, 5000));

    player.StopPlay();
    EXPECT_FALSE(player.isStarted());
    EXPECT_FALSE(player.isPlaying());
}

// Two streams start together; the camera follows the courseware's pause.
TEST_F(PlayBackTest, TwoStreamsStartTogetherOrReportWhyNot)
{
    const QString cw = writeWav(tmp, "cw.wav", 3);
    const QString cam = writeWav(tmp, "cam.wav", 3);
    ASSERT_FALSE(cw.isEmpty() || cam.isEmpty());
    QSignalSpy started(&player, &PlayBack::signal_out_start_play);
    player.StartPlay({3, kPlayStart, cw, cam, kPlayStart + 3000, 0}, {});
    ASSERT_TRUE(testsupport::waitForSignal(started, 20000));
    if (!mediaBackEndAvailable()) {
        EXPECT_FALSE(started.at(0).at(0).toBool());
        EXPECT_FALSE(player.lastError().isEmpty());
        return;
    }
    ASSERT_TRUE(started.at(0).at(0).toBool()) << player.lastError().toStdString();
    EXPECT_TRUE(player.isPlaying());
    ASSERT_TRUE(testsupport::waitUntil([&] { return player.durationMs() > 0; }, 5000));
    player.SetPlayPause();
    EXPECT_TRUE(testsupport::waitUntil([&] { return !player.isPlaying(); }, 5000));
    player.StopPlay();
    EXPECT_EQ(started.count(), 1);
}

// Streams that are not ready when the start time-out runs out end the start.
// A 1 ms time-out is always shorter than loading a file; on a machine without
// a media back end the refusal may come first instead.
TEST_F(PlayBackTest, StartTimesOutWhenTheStreamsAreNotReadyInTime)
{
    const QString wav = writeWav(tmp, "lesson.wav", 2);
    ASSERT_FALSE(wav.isEmpty());
    EXPECT_EQ(player.startTimeoutMs(), 30000);
    player.setStartTimeoutMs(1);
    EXPECT_EQ(player.startTimeoutMs(), 1);
    QSignalSpy started(&player, &PlayBack::signal_out_start_play);
    player.StartPlay({4, kPlayStart, wav, QString(), kPlayStart + 2000, 0}, {});
    ASSERT_TRUE(testsupport::waitForSignal(started, 20000));
    EXPECT_FALSE(started.at(0).at(0).toBool());
    EXPECT_FALSE(player.isStarted());
    if (mediaBackEndAvailable()) {
        EXPECT_TRUE(player.lastError().contains("within 1 ms")) << player.lastError().toStdString();
    } else {
        EXPECT_FALSE(player.lastError().isEmpty());
    }
    // The streams were let go: nothing else is reported.
    QTest::qWait(300);
    EXPECT_EQ(started.count(), 1);
}

TEST_F(PlayBackTest, StopPlayAfterAStartIsQuietAndAnswersNothingLater)
{
    const QString wav = writeWav(tmp, "lesson.wav", 2);
    QSignalSpy started(&player, &PlayBack::signal_out_start_play);
    player.StartPlay({4, kPlayStart, wav, QString(), kPlayStart + 2000, 0}, {chatPoint(0, "a")});
    player.StopPlay();
    QTest::qWait(300);
    EXPECT_EQ(started.count(), 0);
    EXPECT_FALSE(player.isStarted());
    EXPECT_EQ(player.positionMs(), 0);
}

TEST_F(PlayBackTest, WidgetsAreTheSameObjectsOnEveryCall)
{
    QWidget *cw = player.CWPlayerObj();
    QWidget *cam = player.CamPlayerObj();
    QWidget *bar = player.ToolsBarObj();
    ASSERT_NE(cw, nullptr);
    ASSERT_NE(cam, nullptr);
    ASSERT_NE(bar, nullptr);
    EXPECT_NE(cw, cam);
    EXPECT_EQ(player.CWPlayerObj(), cw);
    EXPECT_EQ(player.CamPlayerObj(), cam);
    EXPECT_EQ(player.ToolsBarObj(), bar);

    // A layout that takes a widget and is then deleted takes it along; the
    // player hands out a fresh one instead of a dangling pointer.
    QPointer<QWidget> taken = cw;
    {
        QWidget host;
        cw->setParent(&host);
    }
    EXPECT_TRUE(taken.isNull());
    QWidget *again = player.CWPlayerObj();
    ASSERT_NE(again, nullptr);
    again->resize(10, 10);
}

TEST_F(PlayBackTest, ToolbarButtonsReachTheirSignals)
{
    QWidget *bar = player.ToolsBarObj();
    QWidget host;
    bar->setParent(&host);
    host.show();

    auto *interact = bar->findChild<QAbstractButton *>("interactButton");
    auto *mark = bar->findChild<QAbstractButton *>("markButton");
    auto *play = bar->findChild<QAbstractButton *>("playButton");
    ASSERT_TRUE(interact && mark && play);

    QSignalSpy interactClicks(&player, &PlayBack::signal_btn_interact_clicked);
    QSignalSpy markClicks(&player, &PlayBack::signal_btn_mark_clicked);
    interact->click();
    EXPECT_EQ(interactClicks.count(), 1);

    EXPECT_FALSE(mark->isVisibleTo(bar));
    player.SetToolBarMarkBtnShowHide(true);
    EXPECT_TRUE(mark->isVisibleTo(bar));
    mark->click();
    EXPECT_EQ(markClicks.count(), 1);
    player.SetToolBarMarkBtnShowHide(false);
    EXPECT_FALSE(mark->isVisibleTo(bar));

    // Play/pause before any start does nothing.
    play->click();
    EXPECT_FALSE(player.isPlaying());
    bar->setParent(nullptr);
}

TEST_F(PlayBackTest, MarkButtonChoiceMadeBeforeTheToolbarExistsIsKept)
{
    player.SetToolBarMarkBtnShowHide(true);
    QWidget *bar = player.ToolsBarObj();
    auto *mark = bar->findChild<QAbstractButton *>("markButton");
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->isVisibleTo(bar));
}

TEST_F(PlayBackTest, KeepsTheLessonValuesItIsGiven)
{
    player.SetPublicParam("3.2.1");
    player.SetClassID("c-9");
    player.SetETParam({"u", "course", "ry", "lesson"});
    EXPECT_EQ(player.publicParam(), "3.2.1");
    EXPECT_EQ(player.classId(), "c-9");
    EXPECT_EQ(player.etParam(), QStringList({"u", "course", "ry", "lesson"}));
}

} // namespace
