// The loading cover and the learning-files folder dialog.
#include "shell/AppSettings.h"
#include "mainwindow/CoverWidget.h"
#include "mainwindow/FileSaveWidget.h"
#include "shell/KWOProgramObjects.h"

#include <TempDir.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QLabel>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

TEST(CoverWidgetTest, ShowsAndHidesOnlyOnChanges)
{
    QWidget owner;
    owner.setStyleSheet(QStringLiteral("background:#FAFAFA;"));
    owner.setAttribute(Qt::WA_StyledBackground);
    owner.resize(400, 300);
    owner.show();
    CoverWidget cover(&owner);
    EXPECT_TRUE(cover.isHidden());
    cover.setGeometry(owner.rect());
    cover.setLoadingVisible(true);
    EXPECT_FALSE(cover.isHidden());
    // Drawn with the window, darkening its page: no window of its own that
    // turns opaque black without a compositing window manager.
    EXPECT_FALSE(cover.isWindow());
    const QColor under = owner.grab().toImage().pixelColor(20, 20);
    EXPECT_LT(under.lightness(), 240) << "the page is not covered";
    EXPECT_GT(under.lightness(), 150) << "the page is hidden under the cover";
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

// Escape, typed into the dialog as the student would, closes it like its ✕;
// a folder that changes is told to whoever shows files of it.
TEST(FileSaveWidgetTest, EscapeClosesTheDialogAndAChangedFolderIsTold)
{
    testsupport::TempDir tmp;
    KWOProgramObjects::appSettings()->init(QString::fromStdString(tmp.file("config/Config.ini")));
    qApp->setProperty("learningFilesPath", QString::fromStdString(tmp.file("files")));
    QPointer<FileSaveWidget> dialog = new FileSaveWidget;
    QSignalSpy changes(dialog.data(), &FileSaveWidget::folderChanged);
    const QString other = QString::fromStdString(tmp.file("other"));
    EXPECT_TRUE(dialog->applyFolder(other));
    EXPECT_FALSE(dialog->applyFolder(other));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.first().first().toString(), other);

    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog.data(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, 2000)) << "the dialog stays open";
    delete dialog;
    qApp->setProperty("learningFilesPath", QVariant());
}

} // namespace
