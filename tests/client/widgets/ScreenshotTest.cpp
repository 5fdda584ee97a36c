// Each top-level widget of the kit rendered offscreen to a PNG file: the
// picture must have content and the widget's size.
#include "widgets/ACenterProgressBar.h"
#include "widgets/AColorLightWidget.h"
#include "widgets/ADefinitionPopWidget.h"
#include "widgets/AListWidget.h"
#include "widgets/ALoadingPage.h"
#include "widgets/ALoadingWidget.h"
#include "widgets/AMaskPopWidget.h"
#include "widgets/AMovableWidget.h"
#include "widgets/APngAnimationLabel.h"
#include "widgets/ARoundProcessor.h"
#include "widgets/AScatterFlowers.h"
#include "widgets/ASequenceFramePicturesAnimation.h"
#include "widgets/ASlider.h"
#include "widgets/ATabWidget.h"
#include "widgets/AToastWidget.h"
#include "widgets/AToolTipWithTriangle.h"
#include "widgets/Loading.h"
#include "widgets/SequenceFrames.h"
#include "WidgetTestSupport.h"

#include <QDir>
#include <QLabel>
#include <QParallelAnimationGroup>
#include <QTest>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

#include "QtTestHelpers.h"
#include "TempDir.h"

namespace {

// Renders a table of widgets one after another and checks each picture. A table entry holds a
// name, a factory and an expected size, and the loop at the end calls the factory, shows the
// widget, lets events run, grabs it to a PNG and reads that file back. Factories that need input
// pictures write them into the same temporary folder first. Nothing is created until the loop
// reaches an entry, so only one entry's widget exists at a time.
struct Shot
{
    // Also the name of the PNG file and the text printed when a check fails, so it must be unique
    // and usable as a file name.
    const char *name;
    // Called once per entry. It must return a new widget without a parent, because the loop
    // deletes the result through a unique_ptr.
    std::function<QWidget *(const QString &folder)> make;
    // An entry written as {} holds a default QSize of (-1, -1), which is not valid; the loop then
    // compares with the widget's sizeHint().
    QSize expected; // the widget's own size, or the size the test gives it
};

// Hands the widget back so that a factory can size and return it in one expression.
QWidget *sized(QWidget *widget, const QSize &size)
{
    widget->resize(size);
    return widget;
}

} // namespace

TEST(Screenshots, EveryKitWidgetRendersWithItsSize)
{
    // Has to come before the entries that play animated PNG files are built.
    widgettest::loadApngPlugin();
    testsupport::TempDir dir;
    const QString folder = testsupport::qstr(dir.path());
    const std::vector<Shot> shots = {
        {"toast",
         [](const QString &) {
             // The host is what gets returned and grabbed, so the picture shows the toast over a
             // plain coloured background.
             auto *host = new QWidget;
             host->resize(500, 300);
             host->setStyleSheet("background:#336699");
             auto *toast = new AToastWidget;
             toast->setParentWidget(host);
             toast->setGeometry(0, 0, 500, 300);
             toast->showToast("已保存");
             toast->show();
             return host;
         },
         {500, 300}},
        {"mask-popup",
         [](const QString &) {
             auto *popup = new AMaskPopWidget;
             popup->setText("确定要退出吗？");
             popup->setSubText("退出后可重新进入");
             popup->setButtonText("确定");
             popup->setPopType(1);
             return sized(popup, {800, 600});
         },
         {800, 600}},
        {"sequence-frames",
         [](const QString &) {
             auto *frames = new kwowidgets::SequenceFrames;
             kwowidgets::SequenceFramesInfo info;
             // Must agree with the four columns of the sheet generated below.
             info.columns = 4;
             info.duration = 400;
             info.pixmap = widgettest::spriteSheet(4, 1);
             frames->setFramesInfo(info);
             frames->start();
             return frames;
         },
         {400, 300}},
        {"apng-label",
         [](const QString &folder) {
             // The file has to exist before the label is given its path.
             widgettest::writeApng(folder + "/shot.png", 3, 1);
             auto *label = new APngAnimationLabel(folder + "/shot.png");
             label->start();
             return label;
         },
         {24, 12}},
        {"pictures-animation",
         [](const QString &folder) {
             // QImage::save() does not create folders, so the folder is made first.
             QDir().mkpath(folder + "/pictures");
             for (int i = 0; i < 2; ++i) {
                 QImage image(30, 30, QImage::Format_ARGB32);
                 image.fill(widgettest::frameColor(i));
                 // One black pixel keeps the picture from being a single flat colour.
                 image.setPixelColor(0, 0, Qt::black);
                 image.save(QString("%1/pictures/%2.png").arg(folder).arg(i));
             }
             auto *animation = new ASequenceFramePicturesAnimation;
             // The widget takes its size from the last argument, not from the 30 x 30 pictures,
             // hence the expected 120 x 90.
             animation->setSequenceFrameAnimation(folder + "/pictures", 40, 8, QSize(120, 90));
             return animation;
         },
         {120, 90}},
        {"loading-page",
         [](const QString &) {
             return sized(new ALoadingPage, {800, 600});
         },
         {800, 600}},
        {"loading-pill",
         [](const QString &) {
             auto *pill = new ALoadingWidget;
             pill->startLoading();
             return sized(pill, {200, 60});
         },
         {200, 60}},
        {"loading-badge", [](const QString &) { return new kwowidgets::Loading; }, {180, 70}},
        {"round-processor",
         [](const QString &) {
             auto *ring = new ARoundProcessor;
             ring->setValue(4);
             return ring;
         },
         {150, 220}},
        {"centre-bar",
         [](const QString &) {
             auto *bar = new ACenterProgressBar;
             bar->resize(300, 20);
             bar->setValue(6);
             return bar;
         },
         {300, 20}},
        {"list",
         [](const QString &) {
             auto *list = new AListWidget;
             // The type selector keeps this background on the list itself, away from the row
             // labels.
             list->setStyleSheet("AListWidget{background:#223344}");
             // Four rows need 4 * 50 - 10 = 190 px with the default spacing, more than the 150 px
             // given below, so the list is rendered in its scrolling state.
             for (int i = 0; i < 4; ++i) {
                 auto *row = new QLabel(QString("第%1行").arg(i + 1));
                 row->setFixedHeight(40);
                 row->setStyleSheet("background:#ffffff;color:#333333");
                 list->addWidget(row);
             }
             return sized(list, {300, 150});
         },
         {300, 150}},
        {"tabs",
         [](const QString &) {
             auto *tabs = new ATabWidget;
             for (int i = 0; i < 2; ++i) {
                 auto *content = new QLabel(QString("Tab %1").arg(i));
                 content->setFixedSize(80, 30);
                 content->setStyleSheet("background:#1ED278;color:white");
                 auto *page = new QLabel(QString("Page %1").arg(i));
                 page->setStyleSheet("background:#eeeeee");
                 tabs->addTab(page, content);
             }
             // Both tabs are followed by this spacing, so the bar is fitted to 2 * (80 + 10) = 180
             // px.
             tabs->setTabSpacing(10);
             return sized(tabs, {400, 300});
         },
         {400, 300}},
        {"scatter-flowers",
         [](const QString &) {
             auto *flowers = new AScatterFlowers;
             // The long duration belongs with the jump to 60000 below: the animation is still far
             // from its end after the short wait in the loop, and the picture does not depend on
             // how fast the machine is.
             flowers->setDuration(100000);
             flowers->startScatterFlowers();
             // Let the flowers fall into view.
             flowers->animationGroup()->setCurrentTime(60000);
             return flowers;
         },
         {400, 400}},
        {"colour-light",
         [](const QString &folder) {
             QImage light(120, 80, QImage::Format_ARGB32);
             light.fill(Qt::yellow);
             // Written before the constructor receives the path. The 120 x 80 picture does not set
             // the widget's size, which is expected to be 560 x 360.
             light.save(folder + "/light.png");
             return new AColorLightWidget(folder + "/light.png");
         },
         {560, 360}},
        {"tool-tip",
         [](const QString &) {
             auto *tip = new AToolTipWithTriangle;
             tip->setText("点击这里举手");
             return tip;
         },
         {}},
        {"slider",
         [](const QString &) {
             auto *slider = new ASlider;
             slider->setRange(0, 100);
             slider->setValue(30);
             return sized(slider, {24, 200});
         },
         {24, 200}},
        {"movable-dialog",
         [](const QString &) {
             auto *dialog = new AMovableWidget;
             // The leading dot matches this exact class and not its subclasses, so the border is
             // not repeated on other widgets inside the dialog.
             dialog->setStyleSheet(".AMovableWidget{background:#ffffff;border:2px solid #1ED278;}");
             return sized(dialog, {300, 200});
         },
         {300, 200}},
        {"definition-popup", [](const QString &) { return new ADefinitionPopWidget; }, {}},
    };

    for (const Shot &shot : shots) {
        // Deletes the widget at the end of each round, also when an ASSERT leaves the test early.
        std::unique_ptr<QWidget> widget(shot.make(folder));
        widget->show();
        // Runs the event loop briefly so that layouts, first frames and timers can take effect
        // before the grab.
        QTest::qWait(50);
        // Goes into the folder that also holds the factories' input files, so an entry must not be
        // named "shot" or "light", or its picture would overwrite one of them.
        const QString file = QString("%1/%2.png").arg(folder, shot.name);
        ASSERT_TRUE(widget->grab().save(file)) << shot.name;
        // Reading the file back checks what was really written, not just the pixmap in memory.
        const QImage image(file);
        ASSERT_FALSE(image.isNull()) << shot.name;
        EXPECT_TRUE(widgettest::hasContent(image)) << shot.name;
        const QSize expected = shot.expected.isValid() ? shot.expected : widget->sizeHint();
        // A grab is measured in device pixels, so these sizes match at a device pixel ratio of 1.
        EXPECT_EQ(image.size(), expected) << shot.name;
        // For a look by eye: KWO_KEEP_SCREENSHOTS=<folder> keeps a copy there.
        const QString keep = qEnvironmentVariable("KWO_KEEP_SCREENSHOTS");
        // The folder must already exist, and a failed save is not reported.
        if (!keep.isEmpty())
            image.save(QString("%1/%2.png").arg(keep, shot.name));
    }
}
