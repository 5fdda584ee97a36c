// Under a real X server: the main window opens the device test from its
// title bar's settings entry, the student starts the test and allows the
// camera, the stand-in camera's picture shows in the preview, and the
// window is pictured into <output folder>/deviceTestCamera.png; then the
// camera drop-down opens at its one-row height (deviceTestDropDown.png).
//   kwodevicetest_preview_shot <output folder> <test sound>
// Exit code 0 when the preview showed the camera's picture and the drop-down
// its height.
#include "shell/AppSettings.h"
#include "devicetest/DeviceTestWidget.h"
#include "shell/KWOProgramObjects.h"
#include "mainwindow/MainWindow.h"
#include "home/SettingListWidget.h"
#include "home/TitleWidget.h"
#include "devicetest/deviceChangeWidget.h"
#include "devicetest/deviceComobox.h"
#include "devicetest/deviceListWidet.h"
#include "devicetest/messageBox.h"

#include <kwonetwork/IKWONetworkCenter.h>
#include <kwonetwork/IKWONetworkDecetor.h>
#include <kwonetwork/KWONetworkCenter.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cstdio>

namespace {

// Always on line; the device test needs no network.
class OnlineDetector : public QObject, public IKWONetworkDecetor
{
public:
    QObject *getObject() override { return this; }
    bool checkNetwork(int) override { return true; }
};

class LocalCenter : public IKWONetworkCenter
{
public:
    QObject *getObject() override { return KWONetworkCenter::getInstance()->getObject(); }
    IKWOHttpOperator *getIKWOHttpOperator() override { return KWONetworkCenter::getInstance()->getIKWOHttpOperator(); }
    IKWOResOperator *getIKWOResOperator() override { return KWONetworkCenter::getInstance()->getIKWOResOperator(); }
    IKWONetworkDecetor *getIKWONetworkDecetor() override { return &detector; }
    OnlineDetector detector;
};

template <typename Pred>
bool waitFor(Pred pred, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred() && timer.elapsed() < timeoutMs)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return pred();
}

// The share of the picture's pixels that are Qt's pale preview background.
double paleShare(const QImage &image)
{
    if (image.isNull() || image.width() == 0 || image.height() == 0)
        return 1.0;
    qint64 pale = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - 0xF5) < 12 && qAbs(c.green() - 0xF5) < 12 && qAbs(c.blue() - 0xF5) < 12)
                ++pale;
        }
    return double(pale) / (double(image.width()) * image.height());
}

QImage grabScreen(const QRect &rect)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height()).toImage();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <output folder> <test sound>\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    QFile::remove(out + QStringLiteral("/Speaker_Test_Audio.mp3"));
    QFile::copy(QString::fromLocal8Bit(argv[2]), out + QStringLiteral("/Speaker_Test_Audio.mp3"));
    QDir::setCurrent(out);
    KWOProgramObjects::appSettings()->init(out + QStringLiteral("/Config.ini"));

    LocalCenter center;
    MainWindow window(nullptr, &center);
    window.move(0, 0);
    window.show();
    if (!waitFor([&] { return window.isVisible(); }, 5000))
        return 3;

    // The settings entry of the home title bar opens the device test.
    window.titleWidget()->settingsPopup()->deviceTestButton()->click();
    DeviceTestWidget *test = window.deviceTestWidget();
    if (!waitFor([&] { return test->isVisible(); }, 5000)) {
        std::fprintf(stderr, "the device test did not open\n");
        return 4;
    }

    QTimer allow;
    allow.setInterval(20);
    QObject::connect(&allow, &QTimer::timeout, [&allow] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<messageBox *>(w); box && box->isVisible()) {
                allow.stop();
                box->rightButton()->click();
            }
    });
    allow.start();
    for (QPushButton *b : test->findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("开始测试"))
            b->click();

    QWidget *view = test->pages()->cameraView();
    const QRect viewRect(view->mapToGlobal(QPoint(0, 0)), view->size());
    double share = 1.0;
    const bool shown = waitFor(
        [&] {
            share = paleShare(grabScreen(viewRect));
            return share < 0.5;
        },
        15000);

    const QRect windowRect(test->mapToGlobal(QPoint(0, 0)), test->size());
    grabScreen(windowRect).save(out + QStringLiteral("/deviceTestCamera.png"));

    // The camera drop-down with its one row opens 40 px high.
    deviceComobox *cameras = test->pages()->cameraBox();
    cameras->showPopup();
    QWidget *popup = cameras->popup();
    const bool opened = waitFor([&] { return popup->isVisible(); }, 5000);
    waitFor([] { return false; }, 300);
    grabScreen(windowRect.united(popup->geometry())).save(out + QStringLiteral("/deviceTestDropDown.png"));
    const QSize popupSize = popup->size();
    popup->hide();
    test->close();
    test->pages()->disableDevices();
    if (!shown) {
        std::fprintf(stderr, "the preview shows no camera picture (%.0f%% pale)\n", share * 100);
        return 1;
    }
    if (!opened || popupSize != QSize(294, 40)) {
        std::fprintf(stderr, "the one-row drop-down opened %dx%d\n", popupSize.width(), popupSize.height());
        return 5;
    }
    return 0;
}
