// The styled base widget, popups and popup buttons.
#include <trellis/ABasePopWidget.h>
#include <trellis/ABaseStyleWidget.h>
#include <trellis/PopupBtn.h>
#include <trellis/PopupWidget.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "QtTestHelpers.h"

TEST(ABaseStyleWidget, ChildWithParentWindowWithout)
{
    QWidget window;
    // Declared after its parent and so destroyed first; the other order would make the parent
    // delete an object on the stack.
    ABaseStyleWidget child(&window);
    EXPECT_FALSE(child.isWindow());
    ABaseStyleWidget top;
    EXPECT_TRUE(top.isWindow());

    // A child counts as visible only while its window is shown, so the window has to come first.
    window.show();
    child.show();
    QTest::keyClick(&child, Qt::Key_Escape);
    EXPECT_TRUE(child.isVisible()); // a child does not close itself as a dialog would
}

TEST(ABaseStyleWidget, PropertiesAndUserData)
{
    ABaseStyleWidget widget;
    // Setting this one property fixes the widget by making its minimum and maximum size equal.
    widget.setProperty("widgetFixedSize", QSize(120, 40));
    EXPECT_EQ(widget.minimumSize(), QSize(120, 40));
    EXPECT_EQ(widget.maximumSize(), QSize(120, 40));
    EXPECT_EQ(widget.property("widgetFixedSize").toSize(), QSize(120, 40));

    widget.setUserData(QVariantMap{{"id", 7}});
    EXPECT_EQ(widget.userData().toMap().value("id").toInt(), 7);
    EXPECT_FLOAT_EQ(widget.scaleFactor(), 1.0f);
    widget.setScaleFactor(1.5f);
    EXPECT_FLOAT_EQ(widget.scaleFactor(), 1.5f);
}

TEST(ABaseStyleWidget, PaintsItsStyleSheet)
{
    QWidget window;
    window.resize(100, 100);
    auto *widget = new ABaseStyleWidget(&window);
    widget->setObjectName("panel");
    // Qt does not paint a sheet's background for a plain QWidget subclass by itself, so red shows
    // that the widget's own painting draws it. The object name set above is what #panel matches.
    widget->setStyleSheet("ABaseStyleWidget#panel{background:#ff0000;}");
    widget->setGeometry(0, 0, 50, 50);
    window.show();
    EXPECT_EQ(widget->grab().toImage().pixelColor(25, 25), QColor(Qt::red));
}

TEST(ABaseStyleWidget, AppearSlidesInAndDisappearHides)
{
    QWidget window;
    window.resize(400, 300);
    window.show();
    ABaseStyleWidget widget(&window);
    widget.setGeometry(100, 100, 80, 60);
    widget.hide();
    widget.setAppearDuration(100);
    widget.appear(ABaseStyleWidget::Appear_FromBottom);
    EXPECT_TRUE(widget.isVisible());
    // The slide comes from below, so the widget starts at or under its resting place, y = 100, and
    // never above it.
    EXPECT_GE(widget.y(), 100);
    ASSERT_TRUE(testsupport::waitUntil([&] { return widget.pos() == QPoint(100, 100); }, 2000));
    widget.disappear();
    EXPECT_FALSE(widget.isVisible());

    widget.appear(ABaseStyleWidget::Appear_FromLeft);
    widget.disappear(); // mid-way: stops where the widget was meant to stand
    // This needs the resting place kept apart from pos(), which changes during the slide;
    // otherwise each interrupted slide would shift the widget.
    EXPECT_EQ(widget.pos(), QPoint(100, 100));
}

TEST(PopupBtn, LookFollowsStateAndPopupIsLeftToTheCaller)
{
    QWidget window;
    window.show();
    auto *button = new PopupBtn(&window);
    auto *popup = new PopupWidget(&window);
    popup->hide();
    button->setPopupWidget(popup);
    EXPECT_EQ(button->popupWidget(), popup);
    // By the checks below, the first sheet is the normal look, the third the pressed one, the
    // fourth the one while the popup is shown and the last the disabled one.
    button->setBtnStyleSheet("PopupBtn{color:#000001}", "PopupBtn{color:#000002}", "PopupBtn{color:#000003}",
                             "PopupBtn{color:#000004}", "");
    button->show();
    EXPECT_EQ(button->styleSheet(), "PopupBtn{color:#000001}");

    QSignalSpy clicked(button, &QPushButton::clicked);
    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_EQ(button->styleSheet(), "PopupBtn{color:#000003}");
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_FALSE(popup->isVisible()); // the caller shows it

    QSignalSpy shown(popup, &PopupWidget::popupShown);
    popup->show();
    EXPECT_EQ(shown.count(), 1);
    // Nobody touched the button here: it follows the popup being shown, however that came about.
    EXPECT_EQ(button->styleSheet(), "PopupBtn{color:#000004}");
    popup->hide();
    // Which look comes back may depend on where the pointer is, so the test only asks that the
    // popup's look is gone.
    EXPECT_NE(button->styleSheet(), "PopupBtn{color:#000004}");

    button->setDisabled(true);
    EXPECT_EQ(button->styleSheet(), "PopupBtn{color:#000001}"); // empty disabled look: normal
    button->setBtnStyleSheet("a{}", "b{}", "c{}", "d{}", "PopupBtn{color:#000005}");
    // The button is still disabled, so the new disabled look must apply at once, without a change
    // of state.
    EXPECT_EQ(button->styleSheet(), "PopupBtn{color:#000005}");
}

TEST(ABasePopWidget, ContentSitsBelowThePointer)
{
    ABasePopWidget popup(nullptr, Qt::AlignTop, -1);
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(10, 10, 10, 10);
    auto *label = new QLabel("content");
    layout->addWidget(label);
    popup.addContentLayout(layout);
    popup.resize(200, 100);
    popup.show();
    QCoreApplication::processEvents();
    // The label starts below the pointer's height plus the layout's own top margin of 10.
    EXPECT_GE(label->mapTo(&popup, QPoint(0, 0)).y(), ABasePopWidget::PointerHeight + 10);

    const QImage image = popup.grab().toImage();
    // Both pixels are in row 3, within the strip of the pointer: x = 100 is the middle of the 200
    // wide popup, while x = 5 is beside the pointer and must stay transparent.
    EXPECT_GT(image.pixelColor(100, 3).alpha(), 0); // the pointer at the top centre
    EXPECT_EQ(image.pixelColor(5, 3).alpha(), 0);
}
