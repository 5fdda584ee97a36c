// The dot that describes the computer once a student is chosen.
#include "mainwindow/MachineDot.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>
#include <gtest/gtest.h>

namespace {

TEST(MachineDotTest, EachFactOfTheComputerGoesUnderItsPropertysNameAndIsEmptyWhenUnknown)
{
    // The names serve both as property names and as keys of the expected objects, so one list
    // drives all three steps.
    const char *const facts[] = {"cpuInfo", "OSInfo", "gpuInfo", "memoryInfo", "maxSizeInfo"};
    QJsonObject known;
    QJsonObject unknown;
    for (const char *name : facts) {
        qApp->setProperty(name, QString::fromLatin1(name) + "-v");
        known.insert(name, QString::fromLatin1(name) + "-v");
        unknown.insert(name, QString());
    }
    // Comparing parsed objects ignores key order, while an extra or missing key still fails.
    EXPECT_EQ(QJsonDocument::fromJson(machineDotValue().toUtf8()).object(), known);
    // An invalid QVariant removes a dynamic property, which also leaves the shared application
    // without these values.
    for (const char *name : facts)
        qApp->setProperty(name, QVariant());
    EXPECT_EQ(QJsonDocument::fromJson(machineDotValue().toUtf8()).object(), unknown);
}

} // namespace
