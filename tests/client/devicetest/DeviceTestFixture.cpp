/*
 * Runs the device test window over a freshly reset simulated device world and answers its
 * permission boxes. SetUp prepares world, folder and settings before it builds the window;
 * TearDown ends the window before it writes the settings and leaves the folder. A click that
 * raises a box returns only once the box is answered, so tests call answerBoxes first: its timer
 * then fires while the box is up, notes what is shown and clicks the next answer.
 */
#include "DeviceTestFixture.h"

#include "shell/AppSettings.h"
#include "shell/KWOProgramObjects.h"
#include "devicetest/messageBox.h"
#include <rtcsim/RtcSimControl.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include "devicetest/deviceChangeWidget.h"
#include "devicetest/deviceWidget.h"

void DeviceTestFlow::SetUp()
{
    rtcsim::control::reset();
    // Taken before the first assertion, because TearDown runs even after a fatal failure here and
    // returns to this folder.
    oldFolder = QDir::currentPath();
    const QString folder = QString::fromStdString(tmp.path());
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(KWO_TEST_SOUND), folder + QStringLiteral("/Speaker_Test_Audio.mp3")));
    QDir::setCurrent(folder);
    KWOProgramObjects::appSettings()->init(folder + QStringLiteral("/Config.ini"));

    boxWatcher.setInterval(10);
    QObject::connect(&boxWatcher, &QTimer::timeout, [this] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<messageBox *>(w);
            if (!box || !box->isVisible() || pendingAnswers.isEmpty())
                continue;
            boxTexts << box->textLabel()->text() + QLatin1Char('|') + box->leftButton()->text() + QLatin1Char('|')
                            + box->rightButton()->text();
            underBoxes << window->tabs()->selectedTab() + QLatin1Char('@') + QString::number(page());
            const bool allow = pendingAnswers.takeFirst();
            (allow ? box->rightButton() : box->leftButton())->click();
            if (pendingAnswers.isEmpty())
                boxWatcher.stop();
            return;
        }
    });

    window = std::make_unique<DeviceTestWidget>();
    window->show();
}

void DeviceTestFlow::TearDown()
{
    boxWatcher.stop();
    window.reset();
    KWOProgramObjects::appSettings()->sync();
    QDir::setCurrent(oldFolder);
}

QPushButton *DeviceTestFlow::button(const QString &text) const
{
    for (QPushButton *b : window->findChildren<QPushButton *>())
        if (b->text() == text && b->isVisible())
            return b;
    return nullptr;
}

void DeviceTestFlow::click(const QString &text)
{
    QPushButton *b = button(text);
    // A fatal failure leaves only this helper; the calling test goes on with its next line.
    ASSERT_NE(b, nullptr) << text.toStdString() << " is not shown";
    b->click();
}

void DeviceTestFlow::answerBoxes(const QList<bool> &answers)
{
    pendingAnswers = answers;
    boxWatcher.start();
}

QString DeviceTestFlow::stored(const QString &key) const
{
    KWOProgramObjects::appSettings()->sync();
    QSettings file(QString::fromStdString(tmp.file("Config.ini")), QSettings::IniFormat);
    return file.value(key).toString();
}

int DeviceTestFlow::journalCount(const char *part) const
{
    return static_cast<int>(rtcsim::control::journalLines(part).size());
}

int DeviceTestFlow::page() const
{
    // The tests see 0 for the start, 1 camera, 2 speaker, 3 microphone, 4 all passed and 5 when a
    // check failed.
    return window->pages()->pages()->currentIndex();
}
