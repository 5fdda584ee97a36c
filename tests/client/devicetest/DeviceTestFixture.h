#pragma once

#include "devicetest/DeviceTestWidget.h"
#include <TempDir.h>

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

class QPushButton;

// The device test window over the stand-in devices of the simulated RTC
// world, with the settings file and the test sound in a temporary folder
// that is the working folder while the test runs.
class DeviceTestFlow : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The visible button of the window with that text (null when none).
    QPushButton *button(const QString &text) const;
    // Clicks the visible button with that text; fails the test when missing.
    void click(const QString &text);
    // Answers the next permission boxes in order: true "允许", false "取消".
    // Their texts are kept in boxTexts.
    void answerBoxes(const QList<bool> &answers);
    // The stored value of a key of Config.ini, read from the file.
    QString stored(const QString &key) const;
    // Lines of the RTC call journal that contain part.
    int journalCount(const char *part) const;
    int page() const;

    testsupport::TempDir tmp;
    QString oldFolder;
    std::unique_ptr<DeviceTestWidget> window;
    QStringList boxTexts;
    // The selected tab and the page ("cameraPage@1") while each box was up.
    QStringList underBoxes;
    QList<bool> pendingAnswers;
    QTimer boxWatcher;
};
