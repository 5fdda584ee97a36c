/*
 * Drives the lesson title on its own, inside a small real window, by clicking its buttons and
 * reading back its state, its popups and its spied signals. The application's dynamic properties
 * are the shared state: a test sets the ones the title needs before the click that uses them, and
 * takes them off again so they do not leak into the next test. Timers are shortened, or their
 * ticks called by hand, so the tests need not sit out real seconds. The last case paints the title
 * and counts pixels to judge whether its buttons can be seen.
 */
#include "classroom/LivingRoomTitle.h"
#include "classroom/ReacquireInteractiveProblemWidget.h"

#include "QtTestHelpers.h"
#include "WidgetLegibility.h"

#include "widgets/ADefinitionPopWidget.h"
#include "interactions/AGoldWidget.h"
#include <trellis/ATextButton.h>
#include <trellis/PopupBtn.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPalette>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Stands for the program's eye-protection object.
class EyeSwitch : public QObject
{
    Q_OBJECT
public slots:
    // The title gets this object as a plain QObject pointer and cannot know its type, so the call
    // has to come through the meta-object. The name, the bool argument and the slot declaration
    // must therefore stay, as must the moc include at the end.
    void setEyeProtectionMode(bool on) { modes << on; }

public:
    // Calls in order of arrival, so the size also shows when a switch was not passed on.
    QList<bool> modes;
};

// The live room window holds the title through a container, as the windows
// do: the title acts on its parent's parent.
struct TitleWindow
{
    // The title is a grandchild of the window, so what it does to its parent's parent lands on the
    // window. The children are made before show() because Qt does not show children added to a
    // window that is already visible.
    TitleWindow()
    {
        window.setGeometry(100, 80, 800, 500);
        auto *inner = new QWidget(&window);
        title = new LivingRoomTitle(inner);
        window.show();
    }
    QWidget window;
    // Owned by the inner widget through Qt parentage, so it is valid only as long as the window.
    LivingRoomTitle *title;
};

// An invalid QVariant removes a dynamic property, which is how the tests undo what they set.
void setProperties(std::initializer_list<std::pair<const char *, QVariant>> values)
{
    for (const auto &v : values)
        qApp->setProperty(v.first, v.second);
}

} // namespace

TEST(LivingRoomTitle, EyeProtectionSwitchesAtMostOnceInThreeSeconds)
{
    EyeSwitch eye;
    setProperties({{"EyeProtection", QVariant::fromValue<QObject *>(&eye)}});
    TitleWindow w;
    LivingRoomTitle *title = w.title;
    QSignalSpy toasts(title, &LivingRoomTitle::signalShowToast);
    QPushButton *button = title->eyeButton();
    EXPECT_TRUE(button->styleSheet().contains("eye_white.png"));
    EXPECT_EQ(title->eyeLockTimer()->interval(), 3000);

    button->click();
    EXPECT_TRUE(button->isChecked());
    EXPECT_TRUE(button->styleSheet().contains("eye_enabled.png"));
    // Waiting, not checking at once, lets the call come through the event loop.
    ASSERT_TRUE(testsupport::waitUntil([&] { return eye.modes.size() == 1; }, 2000));
    EXPECT_TRUE(eye.modes.at(0));

    // Again at once: the state and look stay, the student is told why.
    button->click();
    // click() toggles a checkable button by itself, so a refused click only leaves it checked if
    // the title sets it back.
    EXPECT_TRUE(button->isChecked());
    EXPECT_TRUE(button->styleSheet().contains("eye_enabled.png"));
    // One toast for the switch and one for the refusal; the assert also guards the two at() calls
    // below.
    ASSERT_EQ(toasts.count(), 2);
    EXPECT_EQ(toasts.at(0).at(0).toString(), "护眼模式已开启");
    EXPECT_EQ(toasts.at(1).at(0).toString(), "3秒内不可以频繁操作切换");

    // Once the lock has run out it switches back; without the program's
    // object the look and toasts still follow.
    ASSERT_TRUE(title->eyeLockTimer()->isActive());
    // Restarting the running lock timer with 1 ms ends the lock through its own timeout, without
    // three seconds of waiting.
    title->eyeLockTimer()->start(1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !title->eyeLockTimer()->isActive(); }, 2000));
    setProperties({{"EyeProtection", QVariant()}});
    button->click();
    EXPECT_FALSE(button->isChecked());
    EXPECT_TRUE(button->styleSheet().contains("eye_white.png"));
    EXPECT_EQ(toasts.last().at(0).toString(), "护眼模式已关闭");

    // Unchecking from the window says nothing.
    title->eyeLockTimer()->start(1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !title->eyeLockTimer()->isActive(); }, 2000));
    button->click();
    // Counted after the click, so that the toast for switching on is not held against the silent
    // uncheck.
    const int before = toasts.count();
    title->uncheckEyeProtection();
    EXPECT_FALSE(button->isChecked());
    EXPECT_TRUE(button->styleSheet().contains("eye_white.png"));
    EXPECT_EQ(toasts.count(), before);
    // Gives a queued call the chance to arrive before the count. It stays at 1, from the first
    // click, since the object was withdrawn before the later switches.
    QCoreApplication::processEvents();
    EXPECT_EQ(eye.modes.size(), 1);
}

TEST(LivingRoomTitle, WindowButtonsCloseAndMaximiseTheirWindow)
{
    TitleWindow w;
    LivingRoomTitle *title = w.title;
    QSignalSpy back(title, &LivingRoomTitle::signalBack);
    QSignalSpy closed(title, &LivingRoomTitle::signalClose);
    QSignalSpy maximise(title, &LivingRoomTitle::signalMaximizeClicked);
    // The close button only asks to go back: signalClose stays silent and the window is still
    // there for the steps below.
    title->closeButton()->click();
    EXPECT_EQ(back.count(), 1);
    EXPECT_EQ(closed.count(), 0);

    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // Maximised means one pixel beyond the screen on every side: 1920x1080 gives (-1, -1, 1922,
    // 1082), which covers x from -1 to 1920.
    const QRect full(-1, -1, screen.width() + 2, screen.height() + 2);
    // Read before the first maximise, as this is the geometry the second click must bring back.
    const QRect normal = w.window.geometry();
    title->maxButton()->click();
    EXPECT_EQ(w.window.geometry(), full);
    EXPECT_TRUE(title->maxButton()->styleSheet().contains("roomTitleNormal.png"));
    title->maxButton()->click();
    EXPECT_EQ(w.window.geometry(), normal);
    EXPECT_TRUE(title->maxButton()->styleSheet().contains("roomTitleMax.png"));
    // The signal comes for the restore as well as for the maximise.
    EXPECT_EQ(maximise.count(), 2);

    // A window that already covers the screen with nothing saved stays.
    TitleWindow covering;
    covering.window.setGeometry(full);
    covering.title->maxButton()->click();
    EXPECT_EQ(covering.window.geometry(), full);
    EXPECT_TRUE(covering.title->maxButton()->styleSheet().contains("roomTitleMax.png"));

    title->hideTitle();
    EXPECT_TRUE(title->isTitleHidden());
    title->showTitle();
    EXPECT_FALSE(title->isTitleHidden());
    title->setLessonName("<b>第1讲</b>");
    EXPECT_TRUE(testsupport::labelsShowingMarkup(title).isEmpty());
    EXPECT_EQ(title->getGoldPosition(), title->goldWidget()->goldIconPos());
}

TEST(LivingRoomTitle, DefinitionChoiceIsToldAndResetSilently)
{
    TitleWindow w;
    LivingRoomTitle *title = w.title;
    // Must come before the spy, which can only record an argument whose type is registered.
    qRegisterMetaType<Definition_Type>("Definition_Type");
    QSignalSpy changed(title, &LivingRoomTitle::sigVideoDefinitionChanged);
    EXPECT_TRUE(title->definitionButton()->isHidden());
    title->setDefinitionButtonVisible(true);
    title->resetDefinition(true);
    title->definitionButton()->click();
    ADefinitionPopWidget *popup = title->definitionPopup();
    ASSERT_TRUE(popup->isVisible());
    const QPoint button = title->definitionButton()->mapToGlobal(QPoint(0, 0));
    // The popup hangs 6 pixels under the button in screen coordinates: a button at y 200 with
    // height 30 puts it at 236.
    EXPECT_EQ(popup->y(), button.y() + title->definitionButton()->height() + 6);
    EXPECT_EQ(popup->width(), 116);

    popup->button(Definition_Fast)->click();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<Definition_Type>(), Definition_Fast);
    EXPECT_EQ(changed.at(0).at(1).toString(), "极速");
    EXPECT_EQ(title->definitionButton()->text(), "极速");
    EXPECT_EQ(title->currentDefinition(), 2);

    // The reset goes back to index 0 and its text without a signal, so the spy still holds just
    // the student's own choice. With false the fast choice is hidden as well.
    title->resetDefinition(false);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(title->definitionButton()->text(), "高清");
    EXPECT_EQ(title->currentDefinition(), 0);
    EXPECT_TRUE(popup->button(Definition_Fast)->isHidden());
}

TEST(LivingRoomTitle, ReacquireAsksOnceThenCountsDown)
{
    setProperties({{"courseId", "c-1"}, {"diyLessonId", "d-1"}, {"qvzStudentId", "s-1"}, {"networkStatus", true}});
    TitleWindow w;
    LivingRoomTitle *title = w.title;
    QSignalSpy dots(title, &LivingRoomTitle::sigAddDot);
    QSignalSpy asked(title, &LivingRoomTitle::signalReacquireInteractiveProblem);
    QSignalSpy toasts(title, &LivingRoomTitle::signalShowToast);
    ReacquireInteractiveProblemWidget *popup = title->reacquirePopup();
    EXPECT_TRUE(title->reacquireButton()->isHidden());
    title->setReacquireButtonVisible(true);

    // The popup closes by itself after its life time.
    title->popupCloseTimer()->setInterval(30);
    emit title->reacquireButton()->clicked();
    ASSERT_EQ(dots.count(), 1);
    EXPECT_EQ(dots.at(0).at(0).toString(), "KWOZXJSDZXZB_142");
    // Compared as an exact string, so the order of the keys and the compact form matter too.
    EXPECT_EQ(dots.at(0).at(1).toString(), R"({"courseId":"c-1","diyLessonId":"d-1","qvzStudentId":"s-1"})");
    EXPECT_TRUE(popup->isVisible());
    const PopupBtn *button = title->reacquireButton();
    // The place is worked out in the title's coordinates and then mapped to the screen: a button
    // at (500, 20) with height 32 gives (461, 60).
    EXPECT_EQ(popup->pos(), title->mapToGlobal(QPoint(button->x() - 39, button->y() + button->height() + 8)));
    EXPECT_TRUE(testsupport::waitUntil([&] { return !popup->isVisible(); }, 2000));

    // A retry: asked once, closed, counting down once a second.
    emit title->reacquireButton()->clicked();
    popup->retryButton()->click();
    EXPECT_EQ(asked.count(), 1);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FALSE(title->popupCloseTimer()->isActive());
    EXPECT_EQ(popup->countdownTimer()->interval(), 1000);
    EXPECT_TRUE(popup->countdownTimer()->isActive());
    EXPECT_EQ(popup->stack()->currentWidget(), popup->countdownLabel());
    EXPECT_EQ(popup->countdownLabel()->text(), "重试(5s)");
    // Each call stands for one tick of the countdown timer, here from 5 to 3. No event loop runs
    // in between, so the real timer adds no tick of its own.
    popup->reacquireProble();
    popup->reacquireProble();

    // Opened again 2 s later: the countdown, and no button to press.
    emit title->reacquireButton()->clicked();
    // Opening the popup again carries on with the running countdown and does not start a new one
    // at 5.
    EXPECT_EQ(popup->countdownLabel()->text(), "重试(3s)");
    EXPECT_EQ(popup->stack()->currentWidget(), popup->countdownLabel());
    EXPECT_FALSE(popup->retryButton()->isVisible());
    // Three more ticks take 3 to 0, which brings the retry button back and stops the timer.
    for (int i = 0; i < 3; ++i)
        popup->reacquireProble();
    EXPECT_EQ(popup->stack()->currentWidget(), popup->retryButton());
    EXPECT_FALSE(popup->countdownTimer()->isActive());

    // With the network down the student is told instead.
    setProperties({{"networkStatus", false}});
    // The button can be pressed again here, so the unchanged count of requests is due to the
    // network state alone.
    popup->retryButton()->click();
    EXPECT_EQ(asked.count(), 1);
    ASSERT_EQ(toasts.count(), 1);
    EXPECT_EQ(toasts.at(0).at(0).toString(), "网络未连接，请检查网络");
    setProperties({{"networkStatus", QVariant()},
                   {"courseId", QVariant()},
                   {"diyLessonId", QVariant()},
                   {"qvzStudentId", QVariant()}});
}

// Passes by not crashing: the window is destroyed with the lock and the countdown both running,
// and the events handled afterwards must not reach the deleted title.
TEST(LivingRoomTitle, GoesAwayCleanlyWhileItsTimersRun)
{
    auto w = std::make_unique<TitleWindow>();
    w->title->setReacquireButtonVisible(true);
    emit w->title->reacquireButton()->clicked();
    w->title->reacquirePopup()->retryButton()->click();
    w->title->eyeButton()->click();
    ASSERT_TRUE(w->title->eyeLockTimer()->isActive());
    ASSERT_TRUE(w->title->reacquirePopup()->countdownTimer()->isActive());
    w.reset();
    QCoreApplication::processEvents();
}

TEST(LivingRoomTitle, ItsButtonsAreDrawnAndReadOverALightRoom)
{
    // As the rooms do: the title (by its object name) with the style sheet
    // of its file, over the light grey of a room before class.
    TitleWindow w;
    w.title->setObjectName(QStringLiteral("livingRoomTitle"));
    QFile style(QStringLiteral("qssDir:/roomTitle/livingRoomTitle.qss"));
    ASSERT_TRUE(style.open(QIODevice::ReadOnly | QIODevice::Text));
    w.title->setStyleSheet(QString::fromUtf8(style.readAll()));
    QPalette light = w.window.palette();
    // Grey level 245 lies above the bright limit used below, so a button that lets the room show
    // through cannot pass as having a dark backing.
    light.setColor(QPalette::Window, QColor(0xF5, 0xF5, 0xF5));
    w.window.setPalette(light);
    w.window.setAutoFillBackground(true);
    w.title->resize(800, 72);
    w.title->setLessonName(QStringLiteral("三年级数学 第5讲"));
    QCoreApplication::processEvents();

    // RGB32 gives opaque pixels in a known format for the grey levels read below.
    const QImage shot = w.window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // QImage::save does not create directories, so the path has to exist first.
    QDir().mkpath(QString::fromUtf8(KWO_CLASSROOM_SCREENSHOTS));
    EXPECT_TRUE(shot.save(QString::fromUtf8(KWO_CLASSROOM_SCREENSHOTS) + "/titleOverALightRoom.png"));
    // The lesson's name reads on the backing, as small text must (4.5:1).
    const QRect titlePlace(w.title->mapTo(&w.window, QPoint(0, 0)), w.title->size());
    // The picture is cut to the title, so that it matches the widget handed over with it.
    const QStringList faults = testsupport::legibilityFaults(w.title, shot.copy(titlePlace), 4.5);
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    for (QPushButton *button :
         {w.title->eyeButton(), w.title->minButton(), w.title->maxButton(), w.title->closeButton()}) {
        SCOPED_TRACE(button->objectName().toStdString());
        const QRect place(button->mapTo(&w.window, QPoint(0, 0)), button->size());
        // Keeps the pixel reads below inside the picture.
        ASSERT_TRUE(shot.rect().contains(place));
        // Thin white strokes on a dark backing: not a filled grey square,
        // not white on the light grey.
        int backing = 0, bright = 0;
        // QRect's bottom() and right() are the last pixels inside, hence the <= in both loops.
        for (int y = place.top(); y <= place.bottom(); ++y) {
            for (int x = place.left(); x <= place.right(); ++x) {
                const int level = qGray(shot.pixel(x, y));
                // Each comparison adds 0 or 1; levels from 130 to 200 count for neither side.
                backing += level < 130;
                bright += level > 200;
            }
        }
        // A 32x32 button has 1024 pixels and needs at least 513 dark ones and 12 bright ones. A
        // square filled with level 160 has none of either, and bare room grey has no dark ones.
        EXPECT_GT(backing, place.width() * place.height() / 2);
        EXPECT_GE(bright, 12);
    }
}

#include "LivingRoomTitleTest.moc"
