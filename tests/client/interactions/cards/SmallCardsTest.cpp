// The gold pill and the pushed-question notice.
#include "interactions/AGoldAddWidget.h"
#include "CardsTestSupport.h"
#include "interactions/CheckInteractiveProblemWidget.h"

#include <trellis/ALabel.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

// A fresh pill reports an alpha of 0 although its background is already drawn at 0.5; the reported
// value and the look are tied together only once setAlpha() is called.
TEST(AGoldAddWidgetTest, AFreshPillShowsPlusFiveInWhiteBold)
{
    AGoldAddWidget pill;
    // A child's isVisible() stays false until its window is shown, so the visibility checks need
    // this.
    pill.show();
    EXPECT_EQ(pill.alpha(), 0.0f);
    EXPECT_TRUE(pill.plusLabel()->isVisible());
    EXPECT_EQ(pill.plusLabel()->text(), QString("+"));
    EXPECT_EQ(pill.numberLabel()->text(), QString("5"));
    for (QLabel *label : {pill.plusLabel(), pill.numberLabel()})
        EXPECT_EQ(label->styleSheet(), QString("font-size: 34px;color: #FFFFFF;font-weight: bold;"));
    EXPECT_EQ(pill.styleSheet(), QString(".AGoldAddWidget{background: rgba(0, 0, 0, 0.5);border-radius: 30px;}"));
    EXPECT_EQ(pill.height(), 60);
    const QPixmap icon = pill.iconLabel()->pixmap(Qt::ReturnByValue);
    // Asserted first, because comparing the label's size with that of a null picture would prove
    // nothing.
    ASSERT_FALSE(icon.isNull()) << "the gold picture is missing";
    EXPECT_EQ(pill.iconLabel()->size(), icon.size());
}

// One pill goes through all the calls, so the order counts: each expected style sheet depends on
// the setters before it.
TEST(AGoldAddWidgetTest, TextNumbersColoursAndFading)
{
    AGoldAddWidget pill;
    pill.show();
    pill.setText("<b>满分</b>");
    // A text hides the plus sign, and setGoldNum() below has to bring it back.
    EXPECT_FALSE(pill.plusLabel()->isVisible());
    EXPECT_TRUE(pill.iconLabel()->isVisible()) << "the icon stays";
    EXPECT_EQ(pill.numberLabel()->text(), QString("<b>满分</b>"));
    EXPECT_EQ(pill.numberLabel()->textFormat(), Qt::PlainText);
    pill.setGoldNum(12);
    EXPECT_TRUE(pill.plusLabel()->isVisible());
    EXPECT_EQ(pill.numberLabel()->text(), QString("12"));

    // Read from the label instead of written out, since the default family differs between
    // machines.
    const QString family = pill.plusLabel()->font().family();
    // The colour has an alpha of 0x80, but the style sheet is expected to hold just the red, green
    // and blue parts.
    pill.setTextColor(QColor(0x12, 0x34, 0x56, 0x80));
    EXPECT_EQ(pill.numberLabel()->styleSheet(), QString("color: #123456;font-family:%1;font-size: 34px;").arg(family));
    pill.setFontFamily("Serif");
    // The colour set earlier must survive the changes of family and size.
    pill.setFontSize(20);
    EXPECT_EQ(pill.plusLabel()->styleSheet(), QString("color: #123456;font-family:Serif;font-size: 20px;"));

    // The background's own 0.5 is multiplied by the alpha: 0.5 * 0.5 gives 0.25. The labels get a
    // new style sheet, so the colour, family and size 20 set above give way to white at 34px.
    pill.setAlpha(0.5f);
    EXPECT_EQ(pill.alpha(), 0.5f);
    EXPECT_EQ(pill.styleSheet(), QString(".AGoldAddWidget{background: rgba(0, 0, 0, 0.25 );border-radius: 30px;}"));
    EXPECT_EQ(pill.numberLabel()->styleSheet(), QString("font-size: 34px;color: rgba(255,255,255,0.5);"));
    const QImage faded = pill.iconLabel()->pixmap(Qt::ReturnByValue).toImage();
    const QPoint middle(faded.width() / 2, faded.height() / 2);
    // Half of 255 is 127.5; the tolerance of 2 leaves room for rounding.
    EXPECT_NEAR(faded.pixelColor(middle).alpha(), 128, 2);
}

TEST(AGoldAddWidgetTest, TheIconCentreIsInScreenCoordinates)
{
    QWidget window;
    window.resize(400, 300);
    // Moved away from the screen's origin so that window and screen coordinates differ; at 0,0 a
    // missing conversion could go unnoticed.
    window.move(120, 80);
    auto *pill = new AGoldAddWidget(&window);
    pill->move(50, 40);
    window.show();
    const ALabel *icon = pill->iconLabel();
    const QPoint expected = icon->mapToGlobal(QPoint(0, 0)) + QPoint(icon->width() / 2, icon->height() / 2);
    EXPECT_EQ(pill->goldIconCenter(), expected);
    EXPECT_NE(pill->goldIconCenter(), QPoint(icon->width() / 2, icon->height() / 2) + icon->pos());
    // The pill starts 50 pixels into the window, so the centre of its icon cannot lie left of
    // that.
    EXPECT_GE(pill->goldIconCenter().x(), window.mapToGlobal(QPoint(50, 0)).x());
}

TEST(CheckInteractiveProblemWidgetTest, TheButtonReportsItsTextAndTheTitleBarFollowsTheNotice)
{
    QWidget host;
    host.resize(600, 400);
    host.show();
    auto *notice = new CheckInteractiveProblemWidget(&host);
    EXPECT_EQ(notice->size(), QSize(194, 124));
    QSignalSpy clicks(notice, &CheckInteractiveProblemWidget::signalReacquireInteractiveProblem);
    // Clicked once before and once after the text changes, to show that the signal carries the
    // text of the moment.
    notice->checkButton()->click();
    EXPECT_EQ(notice->buttonText(), QString("重新获取"));
    notice->setViewQuestionText();
    notice->checkButton()->click();
    ASSERT_EQ(clicks.size(), 2);
    EXPECT_EQ(clicks.at(0), QVariantList({QString("重新获取"), false, true}));
    EXPECT_EQ(clicks.at(1), QVariantList({QString("查看题目"), false, true}));

    // Set to true by hand, so that the change to false on show() can be seen.
    qApp->setProperty("isHideTitle", true);
    notice->show();
    EXPECT_EQ(qApp->property("isHideTitle"), QVariant(false));
    notice->hide();
    EXPECT_EQ(qApp->property("isHideTitle"), QVariant(true));
    notice->show();
    // close() must give the title back its hidden state just as hide() does, hence the second
    // show() before it.
    notice->close();
    EXPECT_EQ(qApp->property("isHideTitle"), QVariant(true));
    // An invalid QVariant removes a dynamic property, so later tests in the same process do not
    // inherit it.
    qApp->setProperty("isHideTitle", QVariant());
}
