// Title bar, its user button and popups, and the QR popup.
#include "HomeTestSupport.h"

#include "home/LineEdit.h"
#include "home/QRCodeWidget.h"
#include "home/SettingListWidget.h"
#include <TempDir.h>
#include "home/TitleWidget.h"
#include "home/UserInfoWidget.h"

#include <trellis/AHighDefinitionIcon.h>
#include "widgets/AToastWidget.h"
#include <trellis/PopupBtn.h>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QtTestHelpers.h>
#include <gtest/gtest.h>

using namespace hometest;

namespace {

// Delivers the event straight to the widget. The real cursor does not move, so code that asks
// QCursor::pos() sees a different place than the event says.
void sendMouse(QWidget *target, QEvent::Type type, const QPoint &global, Qt::MouseButton button = Qt::LeftButton)
{
    const QPoint local = target->mapFromGlobal(global);
    // Follows Qt's convention: button() names the button that caused the event and is empty for a
    // move, while buttons() holds those still down, so a move has it set and a release does not.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, local, global, type == QEvent::MouseMove ? Qt::NoButton : button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// A main window with the title bar across its top. It has no frame, so pos() is exactly the point
// given to setGeometry and the drag tests can count from (100, 100).
struct Window
{
    QWidget window;
    TitleWidget *title;
    Window()
    {
        window.setWindowFlags(Qt::FramelessWindowHint);
        window.setGeometry(100, 100, 1024, 634);
        // The title is a child of the window and is deleted with it.
        title = new TitleWidget(&window);
        title->setGeometry(0, 0, 1024, 64);
        title->setMainWindow(&window);
        window.show();
    }
};

} // namespace

TEST(TitleWidget, CloseSendsDotThenClosed)
{
    qApp->setProperty("ryId", QStringLiteral("ry-1"));
    TitleWidget title;
    // Both signals write into one list, because two separate spies could not show which of them
    // came first.
    QStringList order;
    QObject::connect(&title, &TitleWidget::addDotSignal,
                     [&](const QString &id, const QString &value) { order << id + QLatin1Char(' ') + value; });
    QObject::connect(&title, &TitleWidget::signalClosed,
                     [&](bool closed) { order << QStringLiteral("closed %1").arg(closed); });
    title.closeButton()->click();
    EXPECT_EQ(order, (QStringList{QStringLiteral("KWOZXJSDZXZB_43 {\"ryid\":\"ry-1\"}"), QStringLiteral("closed 1")}));
    qApp->setProperty("ryId", QVariant());
}

TEST(TitleWidget, RowLayoutAndButtons)
{
    TitleWidget title;
    EXPECT_EQ(title.height(), 64);
    QHBoxLayout *row = title.rowLayout();
    EXPECT_EQ(row->spacing(), 24);
    // The margins take 20 px above and below, and 64 - 40 leaves exactly the 24 px that the
    // buttons need.
    EXPECT_EQ(row->contentsMargins(), QMargins(16, 20, 16, 20));
    EXPECT_EQ(row->itemAt(1)->widget(), title.userButton());
    EXPECT_EQ(row->itemAt(row->count() - 1)->widget(), title.closeButton());
    // The title is never shown here, so isVisible() would be false for each button; isHidden()
    // tells whether this one was hidden on purpose.
    EXPECT_TRUE(title.officialAccountsButton()->isHidden());
    for (QPushButton *button :
         {title.refreshButton(), title.minimumButton(), title.maximumButton(), title.closeButton()}) {
        EXPECT_EQ(button->size(), QSize(24, 24));
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    }
    auto *extra = new QLabel(QStringLiteral("logo"));
    title.insertWidget(extra);
    // A null widget must be ignored and may not disturb the front place, which the label has just
    // taken.
    title.insertWidget(nullptr);
    EXPECT_EQ(row->itemAt(0)->widget(), extra);

    QSignalSpy refresh(&title, &TitleWidget::signalRefreshData);
    title.refreshButton()->click();
    EXPECT_EQ(refresh.count(), 1);
}

TEST(TitleWidget, DragMovesWindowByMouseDelta)
{
    Window w;
    // A point in the bar that no button is meant to cover, so that the bar itself handles the
    // drag.
    const QPoint start = w.title->mapToGlobal(QPoint(300, 30));
    sendMouse(w.title, QEvent::MouseButtonPress, start);
    sendMouse(w.title, QEvent::MouseMove, start + QPoint(40, 25));
    EXPECT_EQ(w.window.pos(), QPoint(140, 125));
    // The offset counts from the press and not from the last move: the window goes to 100 + 50 =
    // 150. Adding it to the position already reached would give 190.
    sendMouse(w.title, QEvent::MouseMove, start + QPoint(50, 25));
    EXPECT_EQ(w.window.pos(), QPoint(150, 125));
    sendMouse(w.title, QEvent::MouseButtonRelease, start + QPoint(50, 25));
    // This move still reports the left button as down, so the window stays put only if the release
    // has ended the drag.
    sendMouse(w.title, QEvent::MouseMove, start + QPoint(90, 90));
    EXPECT_EQ(w.window.pos(), QPoint(150, 125));
    // Another button does not start a drag.
    sendMouse(w.title, QEvent::MouseButtonPress, start, Qt::RightButton);
    sendMouse(w.title, QEvent::MouseMove, start + QPoint(5, 5));
    EXPECT_EQ(w.window.pos(), QPoint(150, 125));
}

TEST(TitleWidget, DoubleClickMaximisesWithShortLock)
{
    Window w;
    const QPoint at = w.title->mapToGlobal(QPoint(300, 30));
    // The double-click maximises the window and switches dragging off for a short time.
    sendMouse(w.title, QEvent::MouseButtonDblClick, at);
    EXPECT_TRUE(w.window.isMaximized());
    EXPECT_FALSE(w.title->isDragEnabled());
    // Within the lock: a second double-click and a drag do nothing.
    sendMouse(w.title, QEvent::MouseButtonDblClick, at);
    EXPECT_TRUE(w.window.isMaximized());
    sendMouse(w.title, QEvent::MouseButtonPress, at);
    // Outside the lock, such a move would restore the maximised window, as the next test shows.
    sendMouse(w.title, QEvent::MouseMove, at + QPoint(30, 30));
    EXPECT_TRUE(w.window.isMaximized());
    // Polls for the end of the lock instead of sleeping for a fixed time, and gives up after two
    // seconds.
    ASSERT_TRUE(testsupport::waitUntil([&]() { return w.title->isDragEnabled(); }, 2000));
    // Ends the press that was sent during the lock, so that the next double-click starts from a
    // clean state.
    sendMouse(w.title, QEvent::MouseButtonRelease, at);
    sendMouse(w.title, QEvent::MouseButtonDblClick, at);
    EXPECT_FALSE(w.window.isMaximized());

    // The maximise button toggles as well.
    w.title->maximumButton()->click();
    EXPECT_TRUE(w.window.isMaximized());
    // Comes with no wait after the first click and must still take effect.
    w.title->maximumButton()->click();
    EXPECT_FALSE(w.window.isMaximized());
}

TEST(TitleWidget, DraggingMaximisedWindowRestoresItAtScreenTop)
{
    Window w;
    // Sets the size to return to; the window must be clearly narrower than the screen for the
    // placing below to matter.
    w.window.resize(600, 400);
    w.window.showMaximized();
    ASSERT_TRUE(w.window.isMaximized());
    const QPoint at = w.title->mapToGlobal(QPoint(100, 30));
    sendMouse(w.title, QEvent::MouseButtonPress, at);
    // Three pixels are enough to leave the maximised state.
    sendMouse(w.title, QEvent::MouseMove, at + QPoint(3, 3));
    EXPECT_FALSE(w.window.isMaximized());

    // The sent events did not move the real cursor, and the window is placed by the cursor, so the
    // expected position is worked out from it too.
    const int cx = QCursor::pos().x();
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    // The cursor may lie outside all screens, and screenAt() then returns null.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect s = screen->geometry();
    const int width = w.window.width();
    // The window is centred under the cursor and then held inside the screen. On a screen from 0
    // to 1920 with a window 600 wide, a cursor at 1800 would need 2100 on the right, so x becomes
    // 1320; a cursor at 100 would give -200, so x becomes 0.
    int x = cx - width / 2;
    if (s.width() + s.x() < cx + width / 2)
        x = s.x() + s.width() - width;
    else if (cx - width / 2 < s.x())
        x = s.x();
    EXPECT_EQ(w.window.pos(), QPoint(x, s.y()));
}

TEST(TitleWidget, OfficialAccountRateLimitAndToast)
{
    qApp->setProperty("courseId", QStringLiteral("c1"));
    qApp->setProperty("qvzStudentId", QStringLiteral("s1"));
    QWidget host;
    host.resize(600, 400);
    TitleWidget title(&host);
    // A short interval keeps the test quick. The toast's text is fixed and goes on speaking of
    // five seconds.
    title.setOfficialAccountsInterval(150);
    AToastWidget toast;
    toast.setParentWidget(&host);
    QObject::connect(&title, &TitleWidget::signalShowToast, &toast, &AToastWidget::showToast);

    QSignalSpy requests(&title, &TitleWidget::signalGetOfficialAccounts);
    QSignalSpy toasts(&title, &TitleWidget::signalShowToast);
    QSignalSpy dots(&title, &TitleWidget::addDotSignal);
    title.officialAccountsButton()->click();
    // Falls inside the interval, so it brings the toast and no second request. The dot is sent for
    // both clicks all the same, hence the count of two below.
    title.officialAccountsButton()->click();
    EXPECT_EQ(requests.count(), 1);
    ASSERT_EQ(toasts.count(), 1);
    EXPECT_EQ(toasts.at(0).at(0).toString(), QStringLiteral("5秒内不要频繁点击，请稍后再试"));
    EXPECT_EQ(toast.displayedText(), QStringLiteral("5秒内不要频繁点击，请稍后再试"));
    ASSERT_EQ(dots.count(), 2);
    for (const QList<QVariant> &dot : dots) {
        EXPECT_EQ(dot.at(0).toString(), QStringLiteral("KWOZXJSDZXZB_148"));
        EXPECT_EQ(dot.at(1).toString(), QStringLiteral("{\"courseId\":\"c1\",\"qvzStudentId\":\"s1\"}"));
    }

    // Waits until the interval is over; a click before that would only bring another toast.
    ASSERT_TRUE(testsupport::waitUntil([&]() { return title.isRequestAllowed(); }, 3000));
    title.officialAccountsButton()->click();
    EXPECT_EQ(requests.count(), 2);

    // With a picture and an account line the popup shows instead.
    testsupport::TempDir temp;
    const QString qr = QString::fromStdString(temp.file("qr.png"));
    ASSERT_TRUE(writePicture(qr, Qt::black));
    title.setOfficialAccountsImage(qr);
    title.setOfficialAccountsTitle(QStringLiteral("学而思考"));
    // The second request started the interval again, so the click that opens the popup has to wait
    // as well.
    ASSERT_TRUE(testsupport::waitUntil([&]() { return title.isRequestAllowed(); }, 3000));
    title.officialAccountsButton()->click();
    // Still two: with the picture and the title in place there is nothing left to ask for.
    EXPECT_EQ(requests.count(), 2);
    EXPECT_TRUE(title.qrPopup()->isVisible());
    title.qrPopup()->hide();
    qApp->setProperty("courseId", QVariant());
    qApp->setProperty("qvzStudentId", QVariant());
}

TEST(TitleWidget, StudentPhotoPropertyFromFileOrDownload)
{
    testsupport::TempDir temp;
    const QString res = QString::fromStdString(temp.file("resDir"));
    QDir().mkpath(res);
    // Points the resDir: prefix at a temporary folder, so that the title looks for photos there.
    QDir::setSearchPaths(QStringLiteral("resDir"), {res});
    qApp->setProperty("studentPhotoPath", QVariant());

    TitleWidget title;
    title.setStudentPhoto(QString());
    EXPECT_TRUE(title.photoName().isEmpty());
    // There is no stu42.png yet, so the property stays unset and the title waits for the download.
    title.setStudentPhoto(QStringLiteral("stu42"));
    EXPECT_FALSE(qApp->property("studentPhotoPath").isValid());

    const QString other = res + QStringLiteral("/stu43.png");
    ASSERT_TRUE(writePicture(other, Qt::green));
    // The file exists, but it belongs to another student than the one awaited, so it must be
    // ignored.
    title.slotDownloadFile(QJsonObject{{"dest", other}});
    EXPECT_FALSE(qApp->property("studentPhotoPath").isValid());

    const QString mine = res + QStringLiteral("/stu42.png");
    title.slotDownloadFile(QJsonObject{{"dest", mine}}); // not there yet
    EXPECT_FALSE(qApp->property("studentPhotoPath").isValid());
    ASSERT_TRUE(writePicture(mine, Qt::green));
    // Now the name matches and the file is there; only both together set the property and the two
    // pictures.
    title.slotDownloadFile(QJsonObject{{"dest", mine}});
    EXPECT_EQ(qApp->property("studentPhotoPath").toString(), mine);
    EXPECT_EQ(title.userButton()->photo()->iconPath(), mine);
    EXPECT_EQ(title.userPopup()->photo()->iconPath(), mine);

    // A file that is already there is taken at once.
    qApp->setProperty("studentPhotoPath", QVariant());
    TitleWidget second;
    // The file stu43.png was written above, so no download message is needed.
    second.setStudentPhoto(QStringLiteral("stu43"));
    EXPECT_EQ(qApp->property("studentPhotoPath").toString(), other);
    // Search paths are shared by the whole process; an empty list removes this one.
    QDir::setSearchPaths(QStringLiteral("resDir"), {});
    qApp->setProperty("studentPhotoPath", QVariant());
}

TEST(TitleWidget, UserNameAndPopupSignals)
{
    TitleWidget title;
    const int before = title.userButton()->width();
    // An empty name changes neither the button's width nor the popup's label.
    title.setUserName(QString());
    EXPECT_EQ(title.userButton()->width(), before);
    EXPECT_TRUE(title.userPopup()->nameLabel()->text().isEmpty());
    title.setUserName(QStringLiteral("小明"));
    const int shortWidth = title.userButton()->width();
    EXPECT_EQ(title.userPopup()->nameLabel()->text(), QStringLiteral("小明"));
    title.setUserName(QStringLiteral("小明同学的长名字"));
    EXPECT_GT(title.userButton()->width(), shortWidth);
    QLabel *name = title.userButton()->nameLabel();
    // All but the name's width is constant: 8 + 10 + 24 = 42, so a name label 40 px wide makes the
    // button 82 px wide.
    EXPECT_EQ(title.userButton()->width(), 2 * 4 + 10 + 24 + name->width());

    QSignalSpy change(&title, &TitleWidget::signalChangeUser);
    // click() also works on a button that is not on screen, so the popup need not be opened first.
    title.userPopup()->changeUserButton()->click();
    EXPECT_EQ(change.count(), 1);

    QSignalSpy device(&title, &TitleWidget::showDeviceSettingWidget);
    QSignalSpy files(&title, &TitleWidget::signalShowFileSaveWidget);
    QSignalSpy render(&title, &TitleWidget::signalShowSwitchOpenglWidget);
    title.settingsButton()->click();
    EXPECT_TRUE(title.settingsPopup()->isVisible());
    title.settingsPopup()->deviceTestButton()->click();
    // Choosing an entry closes the popup. The two clicks that follow reach its buttons while it is
    // hidden.
    EXPECT_FALSE(title.settingsPopup()->isVisible());
    title.settingsPopup()->fileSaveButton()->click();
    title.settingsPopup()->renderModeButton()->click();
    EXPECT_EQ(device.count(), 1);
    EXPECT_EQ(files.count(), 1);
    EXPECT_EQ(render.count(), 1);

    // Empty photo paths keep the current picture.
    const QString photo = title.userPopup()->photo()->iconPath();
    // Both setters are tried with an empty path, but only the popup's picture is compared
    // afterwards.
    title.userPopup()->resetStudentPhoto(QString());
    title.userButton()->setPhoto(QString(), QSize(24, 24));
    EXPECT_EQ(title.userPopup()->photo()->iconPath(), photo);
}

TEST(SettingListWidget, RenderModeText)
{
    struct Case
    {
        QVariant value;
        QString text;
    };
    // Only 2 selects the compatibility text; an unset property gives the same text as 0 and 1.
    const Case cases[] = {{QVariant(), QStringLiteral("性能模式")},
                          {0, QStringLiteral("性能模式")},
                          {1, QStringLiteral("性能模式")},
                          {2, QStringLiteral("兼容模式")}};
    for (const Case &c : cases) {
        qApp->setProperty("openglRender", c.value);
        // Built anew for each case, after the property has been set.
        SettingListWidget settings;
        EXPECT_EQ(settings.renderModeText(), c.text);
    }
    qApp->setProperty("openglRender", QVariant());
}

TEST(QRCodeWidget, ContentRules)
{
    testsupport::TempDir temp;
    QRCodeWidget qr;
    EXPECT_TRUE(qr.isImageNull());
    EXPECT_TRUE(qr.isImagePathEmpty());
    const QString path = QString::fromStdString(temp.file("a.png"));
    ASSERT_TRUE(writePicture(path, Qt::black));
    qr.setImagePath(path);
    // A path with no file behind it is refused and the earlier one stays.
    qr.setImagePath(QString::fromStdString(temp.file("missing.png")));
    EXPECT_EQ(qr.imagePath(), path);
    EXPECT_TRUE(qr.pictureLabel()->styleSheet().contains(path));

    qr.setHintText(QStringLiteral("提示"));
    // Empty texts are ignored rather than clearing what is there, for the hint and the account
    // alike.
    qr.setHintText(QString());
    qr.setAccountText(QStringLiteral("账号"));
    qr.setAccountText(QString());
    EXPECT_EQ(qr.hintText(), QStringLiteral("提示"));
    EXPECT_EQ(qr.accountText(), QStringLiteral("账号"));

    QImage image(20, 20, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QByteArray png;
    // Encodes the picture in memory, to get real PNG bytes without a file.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    qr.setImageBase64(QByteArray());
    // Still null although a path was set above: the path and the decoded picture are held apart,
    // and this check speaks only of the latter.
    EXPECT_TRUE(qr.isImageNull());
    // Text that does not decode to a picture must leave the image null, just as empty input does.
    qr.setImageBase64("not a picture");
    EXPECT_TRUE(qr.isImageNull());
    qr.setImageBase64(png.toBase64());
    EXPECT_FALSE(qr.isImageNull());

    // Since empty values are ignored by the text setters, this is the call that empties the popup,
    // and it must reset all four parts.
    qr.clearContent();
    EXPECT_TRUE(qr.isImageNull());
    EXPECT_TRUE(qr.isImagePathEmpty());
    EXPECT_TRUE(qr.accountText().isEmpty());
    EXPECT_TRUE(qr.hintText().isEmpty());
}
