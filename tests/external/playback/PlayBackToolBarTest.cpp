// The toolbar's seek bar: every way of moving it asks for one seek. Its
// look: picture buttons, a styled seek bar and a shade rather than a band.
#include <playback/PlayBackToolBar.h>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using playback::PlayBackToolBar;

class PlayBackToolBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bar.resize(640, 60);
        bar.setDuration(100000); // 100 s
        bar.show();
        seekBar = bar.findChild<QAbstractSlider *>("seekBar");
        ASSERT_NE(seekBar, nullptr);
        ASSERT_EQ(seekBar->maximum(), 100);
    }

    PlayBackToolBar bar;
    QAbstractSlider *seekBar = nullptr;
};

TEST_F(PlayBackToolBarTest, KeysSeekAtOnce)
{
    QSignalSpy seeks(&bar, &PlayBackToolBar::seekRequested);
    bar.setPosition(50000);
    const struct
    {
        Qt::Key key;
        int second;
    } steps[] = {
        {Qt::Key_Right, 50 + seekBar->singleStep()},
        {Qt::Key_Left, 50},
        {Qt::Key_PageUp, 50 + seekBar->pageStep()},
        {Qt::Key_PageDown, 50},
        {Qt::Key_End, 100},
        {Qt::Key_Home, 0},
    };
    for (const auto &step : steps) {
        seeks.clear();
        QTest::keyClick(seekBar, step.key);
        ASSERT_EQ(seeks.count(), 1) << "key " << step.key;
        EXPECT_EQ(seeks.at(0).at(0).toInt(), step.second) << "key " << step.key;
    }

    // One notch of the wheel.
    seeks.clear();
    const QPoint centre(seekBar->width() / 2, seekBar->height() / 2);
    QWheelEvent wheel(centre, seekBar->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(seekBar, &wheel);
    ASSERT_EQ(seeks.count(), 1);
    EXPECT_EQ(seeks.at(0).at(0).toInt(), seekBar->value());
    EXPECT_GT(seekBar->value(), 0);
}

TEST_F(PlayBackToolBarTest, PressOnTheGrooveSeeksThereAndDragsFromThere)
{
    QSignalSpy seeks(&bar, &PlayBackToolBar::seekRequested);
    const int y = seekBar->height() / 2;
    QTest::mouseClick(seekBar, Qt::LeftButton, Qt::NoModifier, QPoint(seekBar->width() * 3 / 4, y));
    ASSERT_EQ(seeks.count(), 1);
    EXPECT_NEAR(seeks.at(0).at(0).toInt(), 75, 5);

    // Pressed on the groove and dragged: one seek, where the drag ended.
    seeks.clear();
    QTest::mousePress(seekBar, Qt::LeftButton, Qt::NoModifier, QPoint(seekBar->width() / 4, y));
    EXPECT_TRUE(seekBar->isSliderDown());
    EXPECT_NEAR(seekBar->sliderPosition(), 25, 5);
    bar.setPosition(90000); // the video's reports wait while the bar is held
    QMouseEvent move(QEvent::MouseMove, QPointF(seekBar->width() / 2, y), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(seekBar, &move);
    EXPECT_EQ(seeks.count(), 0);
    QTest::mouseRelease(seekBar, Qt::LeftButton, Qt::NoModifier, QPoint(seekBar->width() / 2, y));
    ASSERT_EQ(seeks.count(), 1);
    EXPECT_NEAR(seeks.at(0).at(0).toInt(), 50, 5);
}

TEST_F(PlayBackToolBarTest, PositionReportsMoveTheBarWithoutSeeking)
{
    QSignalSpy seeks(&bar, &PlayBackToolBar::seekRequested);
    bar.setPosition(42000);
    EXPECT_EQ(seekBar->value(), 42);
    EXPECT_EQ(seeks.count(), 0);
}

// The share of the pixels of a rectangle of the picture that pass a test.
template <typename Test>
double share(const QImage &image, const QRect &rect, Test test)
{
    int hits = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            hits += test(QColor(image.pixel(x, y))) ? 1 : 0;
    return rect.isEmpty() ? 0 : double(hits) / (rect.width() * rect.height());
}

bool whitish(const QColor &c)
{
    return c.lightness() > 200;
}
bool dark(const QColor &c)
{
    return c.lightness() < 140;
}
// The seek bar's played part.
bool played(const QColor &c)
{
    return c.red() > 200 && c.green() > 150 && c.blue() < 120;
}

std::string text(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// The bar over a white page, as over a light courseware: grabbed whole.
TEST(PlayBackToolBarLook, PictureButtonsAStyledSeekBarAndWhiteTimeOverAShade)
{
    QWidget page;
    page.setAutoFillBackground(true);
    QPalette palette = page.palette();
    palette.setColor(QPalette::Window, Qt::white);
    page.setPalette(palette);
    page.resize(900, 120);
    PlayBackToolBar bar(&page);
    bar.setGeometry(0, 0, 900, 120);
    bar.setMarkButtonVisible(true);
    bar.setDuration(100000);
    bar.setPosition(50000);
    page.show();
    QApplication::processEvents();

    const auto find = [&bar](const char *name) {
        QWidget *w = bar.findChild<QWidget *>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    };
    QWidget *play = find("playButton");
    QWidget *interact = find("interactButton");
    QWidget *mark = find("markButton");
    auto *seek = qobject_cast<QAbstractSlider *>(find("seekBar"));
    auto *time = qobject_cast<QLabel *>(find("timeLabel"));
    ASSERT_TRUE(play && interact && mark && seek && time);

    const QImage paused = page.grab().toImage();
    const QString shots = QString::fromUtf8(KWO_PLAYBACK_SCREENSHOTS);
    QDir().mkpath(shots);
    EXPECT_TRUE(paused.save(shots + "/toolBar.png"));

    // A shade that darkens towards the bottom edge, not a grey band: the
    // page shows through at the top.
    EXPECT_GT(share(paused, QRect(0, 0, 900, 4), whitish), 0.95);
    EXPECT_GT(share(paused, QRect(0, 116, 900, 4), dark), 0.95);

    // Every control lies in the lower part of the bar, inside it, apart.
    const QWidget *controls[] = {play, time, interact, mark, seek};
    for (const QWidget *a : controls) {
        EXPECT_TRUE(QRect(0, 40, 900, 80).contains(a->geometry()))
            << a->objectName().toStdString() << text(a->geometry());
        for (const QWidget *b : controls) {
            if (a == b)
                continue;
            EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                << a->objectName().toStdString() << " " << b->objectName().toStdString();
        }
    }

    // Picture buttons, not blank default ones: the corners show the shade
    // around a round or pill picture, and a white symbol lies inside.
    for (const QWidget *button : {play, interact, mark}) {
        SCOPED_TRACE(button->objectName().toStdString());
        const QRect r = button->geometry();
        EXPECT_GE(r.height(), 32) << text(r);
        for (const QPoint corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
            EXPECT_TRUE(dark(QColor(paused.pixel(corner))));
        EXPECT_GT(share(paused, r, whitish), 0.03) << text(r);
        EXPECT_LT(share(paused, r, whitish), 0.6) << text(r);
    }
    EXPECT_TRUE(qobject_cast<QAbstractButton *>(play)->text().isEmpty());
    EXPECT_EQ(qobject_cast<QAbstractButton *>(interact)->text(), QStringLiteral("互动"));
    EXPECT_EQ(qobject_cast<QAbstractButton *>(mark)->text(), QStringLiteral("标记"));

    // Playing, the same button shows the pause picture.
    bar.setPlaying(true);
    const QImage playing = page.grab().toImage();
    EXPECT_NE(paused.copy(play->geometry()), playing.copy(play->geometry()));
    EXPECT_EQ(play->toolTip(), QStringLiteral("暂停"));

    // The seek bar: a thin groove, the played part in its colour up to the
    // handle, the rest light; nothing of the groove's colour above it.
    const QRect s = seek->geometry();
    const int mid = s.center().y();
    const QRect playedPart(s.left() + 12, mid - 1, s.width() / 2 - 30, 3);
    const QRect rest(s.center().x() + 20, mid - 1, s.width() / 2 - 40, 3);
    EXPECT_GT(share(paused, playedPart, played), 0.9) << text(playedPart);
    EXPECT_EQ(share(paused, rest, played), 0.0);
    EXPECT_GT(share(paused, rest, [](const QColor &c) { return c.lightness() > 90; }), 0.9);
    EXPECT_EQ(share(paused, QRect(s.left() + 12, mid - 5, s.width() / 2 - 30, 1), played), 0.0);
    // The handle: a white disc at the position.
    EXPECT_TRUE(whitish(QColor(paused.pixel(s.center().x() - 6, mid))));

    // The time in white.
    EXPECT_EQ(time->text(), QStringLiteral("00:50 / 01:40"));
    EXPECT_GT(share(paused, time->geometry(), whitish), 0.05);
}

} // namespace
