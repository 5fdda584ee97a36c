// The loading cover and the learning-files folder dialog.
#include "shell/AppSettings.h"
#include "mainwindow/CoverWidget.h"
#include "mainwindow/FileSaveWidget.h"
#include "shell/KWOProgramObjects.h"

#include <TempDir.h>

#include <QApplication>
#include <QLabel>
#include <QSettings>
#include <gtest/gtest.h>

namespace {

TEST(CoverWidgetTest, ShowsAndHidesOnlyOnChanges)
{
    QWidget owner;
    CoverWidget cover(&owner);
    EXPECT_TRUE(cover.isHidden());
    cover.setLoadingVisible(true);
    EXPECT_FALSE(cover.isHidden());
    EXPECT_TRUE(cover.isWindow()) << "a window of its own over the main window";
    cover.setLoadingVisible(true);
    EXPECT_FALSE(cover.isHidden());
    cover.setLoadingVisible(false);
    EXPECT_TRUE(cover.isHidden());
    cover.setLoadingVisible(false);
    EXPECT_TRUE(cover.isHidden());
}

TEST(FileSaveWidgetTest, AChosenFolderTakesEffectAtOnceAndTheSameOneWritesNothing)
{
    testsupport::TempDir tmp;
    const QString config = QString::fromStdString(tmp.file("config/Config.ini"));
    KWOProgramObjects::appSettings()->init(config);
    const QString first = QString::fromStdString(tmp.file("files"));
    qApp->setProperty("learningFilesPath", first);

    auto *dialog = new FileSaveWidget;
    EXPECT_EQ(dialog->pathLabel()->text(), first);
    EXPECT_EQ(dialog->pathLabel()->textFormat(), Qt::PlainText);
    EXPECT_FALSE(dialog->applyFolder(QString())) << "a cancelled chooser";
    EXPECT_FALSE(dialog->applyFolder(first));
    KWOProgramObjects::appSettings()->sync();
    EXPECT_FALSE(QSettings(config, QSettings::IniFormat).contains("filePath/path"));

    // A long folder is cut at its end; the tool tip holds all of it.
    const QString deep = first + QStringLiteral("/") + QString(120, QLatin1Char('d'));
    EXPECT_TRUE(dialog->applyFolder(deep));
    EXPECT_EQ(qApp->property("learningFilesPath").toString(), deep);
    EXPECT_TRUE(dialog->pathLabel()->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(dialog->pathLabel()->toolTip(), deep);
    KWOProgramObjects::appSettings()->sync();
    EXPECT_EQ(QSettings(config, QSettings::IniFormat).value("filePath/path").toString(), deep);
    dialog->close(); // deletes itself
    qApp->setProperty("learningFilesPath", QVariant());
}

} // namespace
