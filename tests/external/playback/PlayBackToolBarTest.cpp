// The toolbar's seek bar: every way of moving it asks for one seek.
#include <PlayBackToolBar.h>

#include <QAbstractSlider>
#include <QApplication>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using playback::PlayBackToolBar;

class PlayBackToolBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bar.resize(640, 60);
    bar.setDuration(100000);  // 100 s
    bar.show();
    seekBar = bar.findChild<QAbstractSlider*>("seekBar");
    ASSERT_NE(seekBar, nullptr);
    ASSERT_EQ(seekBar->maximum(), 100);
  }

  PlayBackToolBar bar;
  QAbstractSlider* seekBar = nullptr;
};

TEST_F(PlayBackToolBarTest, KeysSeekAtOnce) {
  QSignalSpy seeks(&bar, &PlayBackToolBar::seekRequested);
  bar.setPosition(50000);
  const struct {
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
  for (const auto& step : steps) {
    seeks.clear();
    QTest::keyClick(seekBar, step.key);
    ASSERT_EQ(seeks.count(), 1) << "key " << step.key;
    EXPECT_EQ(seeks.at(0).at(0).toInt(), step.second) << "key " << step.key;
  }

  // One notch of the wheel.
  seeks.clear();
  const QPoint centre(seekBar->width() / 2, seekBar->height() / 2);
  QWheelEvent wheel(centre, seekBar->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(seekBar, &wheel);
  ASSERT_EQ(seeks.count(), 1);
  EXPECT_EQ(seeks.at(0).at(0).toInt(), seekBar->value());
  EXPECT_GT(seekBar->value(), 0);
}

TEST_F(PlayBackToolBarTest, PressOnTheGrooveSeeksThereAndDragsFromThere) {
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
  bar.setPosition(90000);  // the video's reports wait while the bar is held
  QMouseEvent move(QEvent::MouseMove, QPointF(seekBar->width() / 2, y), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(seekBar, &move);
  EXPECT_EQ(seeks.count(), 0);
  QTest::mouseRelease(seekBar, Qt::LeftButton, Qt::NoModifier, QPoint(seekBar->width() / 2, y));
  ASSERT_EQ(seeks.count(), 1);
  EXPECT_NEAR(seeks.at(0).at(0).toInt(), 50, 5);
}

TEST_F(PlayBackToolBarTest, PositionReportsMoveTheBarWithoutSeeking) {
  QSignalSpy seeks(&bar, &PlayBackToolBar::seekRequested);
  bar.setPosition(42000);
  EXPECT_EQ(seekBar->value(), 42);
  EXPECT_EQ(seeks.count(), 0);
}

}  // namespace
