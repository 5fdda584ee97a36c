/*
 * Builds the two updater windows and checks them from outside, through their child widgets and
 * signals. The widgets are looked up by object name, so renaming one in a window makes findChild
 * return null here.
 */
#include "updater/StuMainWindow.h"
#include "updater/TecMainWindow.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace updater;

TEST(UpdaterWindowsTest, StudentWindowShowsThePercentAndCloses)
{
    StuMainWindow window;
    EXPECT_EQ(window.size(), QSize(690, 488));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("更新版本"));
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    auto *label = window.findChild<QLabel *>("label_b_title");
    auto *bar = window.findChild<QProgressBar *>("percent");
    ASSERT_TRUE(label && bar);
    EXPECT_EQ(label->text(), QStringLiteral("正在更新"));
    // The bar starts at 10 while the label has no number yet; setPercent then changes both
    // together.
    EXPECT_EQ(bar->value(), 10);
    window.setPercent(42);
    EXPECT_EQ(label->text(), QStringLiteral("正在更新 42%"));
    EXPECT_EQ(bar->value(), 42);
    EXPECT_FALSE(window.windowIcon().isNull());

    // Children of a hidden window are never visible, so only after show() does the check on
    // btn_min prove that the button itself is hidden.
    window.show();
    auto *min = window.findChild<QPushButton *>("btn_min");
    ASSERT_TRUE(min);
    EXPECT_FALSE(min->isVisible());
    QSignalSpy closing(&window, &StuMainWindow::closeRequested);
    QTest::mouseClick(window.findChild<QPushButton *>("btn_close"), Qt::LeftButton);
    EXPECT_EQ(closing.count(), 1);
}

TEST(UpdaterWindowsTest, TeacherWindowShowsTheDescriptionAsPlainTextAndDrags)
{
    TecMainWindow window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("更新"));
    // Read as rich text, the tags would vanish from toPlainText(); getting the same string back
    // shows that the markup was not interpreted.
    window.setDescribe("<h1>big</h1> & more");
    auto *describe = window.findChild<QTextEdit *>("describe");
    ASSERT_TRUE(describe);
    EXPECT_EQ(describe->toPlainText(), QStringLiteral("<h1>big</h1> & more"));
    EXPECT_TRUE(describe->isReadOnly());
    EXPECT_TRUE(window.findChild<QProgressBar *>("progress_bar"));

    window.move(100, 100);
    window.show();
    // Dragging lasts from the press to the release.
    QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(window.dragging());
    QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(window.dragging());
}
