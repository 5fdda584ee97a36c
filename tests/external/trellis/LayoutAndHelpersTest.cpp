// Flow layout, scroll bars, progress, numbers, outlined text, shadows,
// tips and the style and font helpers.
#include <trellis/AAutoHideScrollBar.h>
#include <trellis/ABorderShadow.h>
#include <trellis/AFlowLayout.h>
#include <trellis/AHoverScrollBar.h>
#include <trellis/ALabel.h>
#include <trellis/AProgressBar.h>
#include <trellis/AStrokeFont.h>
#include <trellis/AUIHelper.h>
#include <trellis/AnimationNum.h>

#include <QApplication>
#include <QLabel>
#include <QFile>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "QtTestHelpers.h"
#include "TempDir.h"

namespace {

// Created without a parent, so the caller must hand it to an owner, here a layout's widget or a
// scroll area. The fixed size keeps a layout from stretching it, which the exact positions in the
// tests rely on.
QWidget *box(int w, int h)
{
    auto *widget = new QWidget;
    widget->setFixedSize(w, h);
    return widget;
}

} // namespace

TEST(AFlowLayout, PlacesLeftToRightAndWraps)
{
    QWidget holder;
    auto *layout = new AFlowLayout(&holder, 0, 16, 16);
    // Connected before any box is added, so that no height signal is missed.
    QSignalSpy height(layout, &AFlowLayout::sglHeightChange);
    QList<QWidget *> boxes;
    for (int i = 0; i < 4; ++i) {
        boxes << box(100, 50);
        layout->addWidget(boxes.last());
    }
    EXPECT_EQ(layout->count(), 4);
    EXPECT_EQ(layout->indexOf(boxes[2]), 2);
    EXPECT_EQ(layout->horizontalSpacing(), 16);
    // In 250 pixels two boxes fit, 100 + 16 + 100 = 216, but a third would need 332 and wraps to
    // the next row at y = 50 + 16 = 66.
    holder.resize(250, 400);
    holder.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes[0]->pos(), QPoint(0, 0));
    EXPECT_EQ(boxes[1]->pos(), QPoint(116, 0));
    EXPECT_EQ(boxes[2]->pos(), QPoint(0, 66));
    ASSERT_FALSE(height.isEmpty());
    // Earlier layout passes may have reported other heights, so only the last signal counts.
    EXPECT_EQ(height.last().first().toInt(), 50 + 16 + 50);
    // All four boxes need 4 x 100 + 3 x 16 = 448 pixels, so a width of 1000 leaves a single row.
    EXPECT_EQ(layout->heightForWidth(1000), 50);

    layout->setHorizontalSpacing(0);
    layout->setVerticalSpacing(0);
    // Without gaps two boxes fill 200 exactly, and an exact fit must not wrap: two rows of 50 give
    // 100.
    EXPECT_EQ(layout->heightForWidth(200), 100);
}

TEST(AHoverScrollBar, BecomesTheAreasScrollBar)
{
    QScrollArea area;
    auto *content = box(100, 1000);
    area.setWidget(content);
    area.resize(150, 200);
    auto *bar = new AHoverScrollBar(Qt::Vertical, &area);
    // The widths are plain fields, set before setScrollBarColor() so that the style sheet checked
    // below carries them.
    bar->normalWidth = 8;
    bar->hoverWidth = 8;
    bar->bind(&area);
    bar->setScrollBarColor(QColor(255, 255, 255, 38));
    area.show();
    EXPECT_EQ(area.verticalScrollBar(), bar);
    // The bar has no range until the area has been laid out, so the test waits for one before it
    // scrolls.
    ASSERT_TRUE(testsupport::waitUntil([&] { return bar->maximum() > 0; }, 2000));
    // Attached once the range exists, so that only the setValue() below is counted.
    QSignalSpy value(bar, &QScrollBar::valueChanged);
    bar->setValue(bar->maximum());
    EXPECT_EQ(value.count(), 1);
    // At least 800 of the content's 1000 pixels lie outside the 200 high area; the bound of -700
    // leaves room for frames.
    EXPECT_LT(content->mapTo(&area, QPoint(0, 0)).y(), -700);
    EXPECT_TRUE(bar->styleSheet().contains("width:8px"));
    EXPECT_TRUE(bar->styleSheet().contains("#00000000")); // hidden handle until hovered
    bar->autoHide = false;
    // autoHide is a plain field too, so the colour is set again to get a sheet that follows it.
    // The alpha 38 is 26 in hexadecimal, hence #26ffffff.
    bar->setScrollBarColor(QColor(255, 255, 255, 38));
    EXPECT_TRUE(bar->styleSheet().contains("#26ffffff"));

    QScrollArea second;
    auto *other = new AAutoHideScrollBar(Qt::Horizontal);
    other->setScrollBarHoverColor(Qt::red);
    other->bind(&second); // the area owns it from now on
    EXPECT_EQ(second.horizontalScrollBar(), other);
}

TEST(AProgressBar, FillsInItsDirection)
{
    struct Case
    {
        QBoxLayout::Direction direction;
        QRect expected;
    };
    // A value of 2 in 0 to 8 is a quarter: 50 of 200 pixels across, or 5 of 20 upwards. Right to
    // left therefore starts at x = 150 and bottom to top at y = 15.
    for (const Case &c :
         {Case{QBoxLayout::LeftToRight, QRect(0, 0, 50, 20)}, Case{QBoxLayout::RightToLeft, QRect(150, 0, 50, 20)},
          Case{QBoxLayout::BottomToTop, QRect(0, 15, 200, 5)}}) {
        AProgressBar bar(c.direction);
        bar.resize(200, 20);
        bar.setRange(0, 8);
        bar.setValue(2);
        EXPECT_EQ(bar.filledRect(), c.expected) << c.direction;
        EXPECT_EQ(bar.maximum(), 8);
        EXPECT_EQ(bar.value(), 2);
    }
    AProgressBar empty(QBoxLayout::LeftToRight);
    // A range with equal ends has no span to divide by and must give a null rectangle.
    empty.setRange(3, 3);
    EXPECT_TRUE(empty.filledRect().isNull());
}

TEST(AnimationNum, CountsToTheNewNumber)
{
    AnimationNum number;
    number.setDuration(100);
    number.setNum(12);
    EXPECT_EQ(number.num(), 12);
    // setNum() only sets the target; the shown number stays at 0 until startAnimation() runs.
    EXPECT_EQ(number.shownNum(), 0);
    QSignalSpy finished(&number, &AnimationNum::sigAnimationFinished);
    number.startAnimation();
    ASSERT_TRUE(testsupport::waitForSignal(finished, 2000));
    EXPECT_EQ(number.shownNum(), 12);
}

TEST(AStrokeFont, PixmapIsSizedToTheOutlinedText)
{
    AStrokeFont font;
    font.setText("59");
    font.setStrokeFont(QColor("#EC45A8"), Qt::white, 12, 55, QString());
    const QPixmap thick = font.strokeFontPixmap();
    // Only the stroke width changes, from 12 to 2, so the difference in pixmap width comes from
    // the outline.
    font.setStrokeFont(QColor("#EC45A8"), Qt::white, 2, 55, QString());
    const QPixmap thin = font.strokeFontPixmap();
    EXPECT_GT(thick.width(), thin.width());
    EXPECT_GT(thick.height(), 55);
    const QImage image = thick.toImage();
    // Looks for one pixel of the exact stroke colour; blended pixels at the edges do not match, so
    // some of the outline must be solid.
    bool stroke = false;
    for (int x = 0; x < image.width() && !stroke; ++x)
        for (int y = 0; y < image.height() && !stroke; ++y)
            stroke = image.pixelColor(x, y) == QColor("#EC45A8");
    EXPECT_TRUE(stroke);
}

TEST(ABorderShadow, ShadowFollowsTheWidget)
{
    QWidget parent;
    parent.resize(400, 400);
    auto *card = new QWidget(&parent);
    card->setGeometry(50, 50, 266, 280);
    // Declared after the parent and so destroyed first, while the card it is bound to still
    // exists.
    ABorderShadow shadow;
    shadow.setBlurRadius(10);
    shadow.setRoundRadius(8);
    shadow.bind(card);
    parent.show();
    ASSERT_NE(shadow.shadowWidget(), nullptr);
    // The blur radius of 10 widens the card on each side: 50 - 10 = 40 for the position, 266 + 20
    // = 286 and 280 + 20 = 300 for the size.
    EXPECT_EQ(shadow.shadowWidget()->geometry(), QRect(40, 40, 286, 300));
    card->move(100, 60);
    // Read right after move(), without a turn of the event loop, so the shadow has to follow while
    // the move is being handled.
    EXPECT_EQ(shadow.shadowWidget()->geometry(), QRect(90, 50, 286, 300));
    card->hide();
    EXPECT_FALSE(shadow.shadowWidget()->isVisible());
}

TEST(ALabel, TipShowsWhileHovered)
{
    ALabel label("金币");
    label.show();
    label.setTipInfo("本节课获得的金币", Qt::AlignTop);
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(&label, &enter);
    EXPECT_TRUE(label.isTipShown());
    label.tipInvisible();
    EXPECT_FALSE(label.isTipShown());
    // tipInvisible() does more than hide the current tip: entering again shows nothing until
    // setTipInfo() is called again.
    QCoreApplication::sendEvent(&label, &enter);
    EXPECT_FALSE(label.isTipShown());
    label.setProperty("widgetFixedSize", QSize(30, 30));
    EXPECT_EQ(label.maximumSize(), QSize(30, 30));

    // A tip from the server (a student's name) shows as it stands.
    label.setTipInfo("<b>小明</b>", Qt::AlignTop);
    QCoreApplication::sendEvent(&label, &enter);
    ASSERT_TRUE(label.isTipShown());
    bool found = false;
    // The tip is a window of its own and not a child of the label, so it is searched for among the
    // top-level widgets by its text.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *tip = qobject_cast<QLabel *>(window); tip && tip->text() == "<b>小明</b>") {
            found = true;
            // With QLabel's default format the tags would be taken as rich text and the name shown
            // in bold without them.
            EXPECT_EQ(tip->textFormat(), Qt::PlainText);
        }
    EXPECT_TRUE(found);
}

TEST(AUIHelper, StyleFilesAndFonts)
{
    testsupport::TempDir dir;
    const QString first = testsupport::qstr(dir.write("a.qss", "QLabel{color:#111111;}"));
    const QString second = testsupport::qstr(dir.write("b.qss", "QPushButton{color:#222222;}"));
    EXPECT_TRUE(AUIHelper::setAppStyleSheet({first, second}));
    const QString sheet = qApp->styleSheet();
    // Of two equally specific rules in a style sheet the later one wins, so the files must be
    // joined in the order given.
    EXPECT_LT(sheet.indexOf("#111111"), sheet.indexOf("#222222"));
    // One missing file makes the result false, yet the files that could be read are still applied.
    EXPECT_FALSE(AUIHelper::setAppStyleSheet({first, testsupport::qstr(dir.file("missing.qss"))}));
    EXPECT_TRUE(qApp->styleSheet().contains("#111111"));
    // The application's sheet outlives this test, so it is cleared to keep it from styling widgets
    // in later ones.
    qApp->setStyleSheet(QString());

    QWidget widget;
    EXPECT_TRUE(AUIHelper::loadCssFile(&widget, second));
    EXPECT_EQ(widget.styleSheet(), "QPushButton{color:#222222;}");
    EXPECT_FALSE(AUIHelper::loadCssFile(&widget, first + ".none"));
    // A file that cannot be read leaves the widget's earlier sheet in place.
    EXPECT_EQ(widget.styleSheet(), "QPushButton{color:#222222;}");

    EXPECT_TRUE(AUIHelper::loadFontFamilyFromFiles(testsupport::qstr(dir.file("missing.TTF"))).isEmpty());
    const QString system = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // The font is not installed on every machine; without it these checks are skipped and the test
    // still passes.
    if (QFile::exists(system)) {
        const QString family = AUIHelper::loadFontFamilyFromFiles(system);
        EXPECT_EQ(family, "DejaVu Sans");
        EXPECT_EQ(AUIHelper::loadFontFamilyFromFiles(system), family);
    }
}
