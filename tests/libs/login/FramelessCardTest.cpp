/*
 * Checks that setFrameless turns a top-level widget into a plain frameless window but leaves a
 * child widget embedded, and that decorate then adds translucency and a graphics effect without
 * changing the flags. LoginMainWindow must come out of its constructor in that same state.
 */
#include "login/FramelessCard.h"
#include "login/LoginMainWindow.h"

#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Counts the re-parentings a widget goes through.
class ParentChangeCounter : public QObject
{
public:
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ParentChange)
            ++count;
        return false;
    }
};

TEST(FramelessCard, MakesATopLevelDialogAFramelessWindow)
{
    QDialog dialog;
    kwologin::FramelessCard::setFrameless(&dialog);
    EXPECT_EQ(dialog.windowFlags(), Qt::Window | Qt::FramelessWindowHint);
}

TEST(FramelessCard, DecoratingAFramelessWindowLeavesItsParentAlone)
{
    QDialog dialog;
    kwologin::FramelessCard::setFrameless(&dialog);
    auto *card = new QWidget(&dialog);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(card);
    ParentChangeCounter counter;
    // Installed after setFrameless, so only what decorate does is counted. Changing the flags of a
    // window goes through QWidget::setParent, so a needless second change could show up as a
    // ParentChange event.
    dialog.installEventFilter(&counter);

    kwologin::FramelessCard::decorate(&dialog, card);

    EXPECT_EQ(counter.count, 0);
    EXPECT_EQ(dialog.windowFlags(), Qt::Window | Qt::FramelessWindowHint);
    EXPECT_TRUE(dialog.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_NE(card->graphicsEffect(), nullptr);
}

TEST(FramelessCard, ADialogWithOtherFlagsIsStillMadeFrameless)
{
    QDialog dialog;
    // The frameless bit is already set here, so testing for that bit alone would not be enough:
    // the stay-on-top hint must go too.
    dialog.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    kwologin::FramelessCard::setFrameless(&dialog);
    EXPECT_EQ(dialog.windowFlags(), Qt::Window | Qt::FramelessWindowHint);
}

TEST(FramelessCard, AChildWidgetStaysAChild)
{
    QWidget parent;
    auto *child = new QWidget(&parent);
    kwologin::FramelessCard::setFrameless(child);
    EXPECT_FALSE(child->isWindow());
    EXPECT_EQ(child->parentWidget(), &parent);
}

TEST(FramelessCard, TheLoginWindowIsAFramelessWindow)
{
    LoginMainWindow window;
    EXPECT_EQ(window.windowFlags(), Qt::Window | Qt::FramelessWindowHint);
    EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
}

} // namespace
