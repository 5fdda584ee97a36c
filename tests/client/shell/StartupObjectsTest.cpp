// The program-wide objects the entry finds, the settings file and the
// event-tracking holder.
#include "shell/AppSettings.h"
#include "shell/CIPCServer.h"
#include "shell/CIPC_Client.h"
#include "shell/DotbookHolder.h"
#include "shell/KWOLearningFiles.h"
#include "shell/KWOProgramObjects.h"

#include "shell/PlayerWrapper.h"
#include <TempDir.h>

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>

namespace {

QString qs(const std::string &s)
{
    return QString::fromStdString(s);
}

TEST(ProgramObjectsTest, ExistBeforeTheEntryInTheirIdleState)
{
    // No set-up runs before these accessors, so the objects have to exist already. Each pointer is
    // asserted before it is followed, because a null one would end the whole test program instead
    // of one test.
    ASSERT_NE(KWOProgramObjects::appSettings(), nullptr);
    // A null and an empty QString compare equal in Qt, so this accepts either kind of empty
    // answer.
    EXPECT_EQ(KWOProgramObjects::appSettings()->value("filePath/path"), QString());
    ASSERT_NE(KWOProgramObjects::dotbookHolder(), nullptr);
    EXPECT_FALSE(KWOProgramObjects::dotbookHolder()->isCreated());
    ASSERT_NE(KWOProgramObjects::ipcServer(), nullptr);
    EXPECT_FALSE(KWOProgramObjects::ipcServer()->isListening());
    EXPECT_TRUE(KWOProgramObjects::ipcServer()->modules().isEmpty());
    EXPECT_EQ(KWOProgramObjects::ipcServer()->target(), nullptr);
    EXPECT_EQ(KWOProgramObjects::ipcServer()->ownModule(), 0);
    ASSERT_NE(KWOProgramObjects::ipcClient(), nullptr);
    EXPECT_EQ(KWOProgramObjects::ipcClient()->socket(), nullptr);
    ASSERT_NE(KWOProgramObjects::playerWrapper(), nullptr);
    EXPECT_FALSE(KWOProgramObjects::playerWrapper()->isCreated());
    // Always the same objects.
    EXPECT_EQ(KWOProgramObjects::appSettings(), KWOProgramObjects::appSettings());
}

TEST(AppSettingsTest, NothingHappensBeforeInit)
{
    AppSettings settings;
    // The value is dropped without a report: no file is open yet to hold it.
    settings.setValue("filePath/path", "/nowhere");
    EXPECT_EQ(settings.value("filePath/path"), QString());
}

TEST(AppSettingsTest, ValuesRoundTripAndUnknownKeysAreEmpty)
{
    testsupport::TempDir tmp;
    const QString file = qs(tmp.file("config/Config.ini"));
    {
        // The block destroys the writer before the second object opens the same file, so the
        // values have to outlive the object that stored them.
        AppSettings settings;
        settings.init(file);
        EXPECT_EQ(settings.value("Device/CameraId"), QString());
        settings.setValue("Device/CameraId", "video0");
        settings.setValue("Device/MicId", 7);
    }
    AppSettings again;
    again.init(file);
    EXPECT_EQ(again.value("Device/CameraId"), QStringLiteral("video0"));
    // Stored as the number 7 and read back as text, since value() hands out strings.
    EXPECT_EQ(again.value("Device/MicId"), QStringLiteral("7"));
    // Re-opening another file drops the first one.
    again.init(qs(tmp.file("other.ini")));
    EXPECT_EQ(again.value("Device/CameraId"), QString());
}

TEST(LearningFilesTest, FirstStartWritesTheDesktopFolder)
{
    testsupport::TempDir tmp;
    const QString file = qs(tmp.file("config/Config.ini"));
    const QString desktop = qs(tmp.file("home/Desktop"));
    AppSettings settings;
    // The settings object is passed in without init(), so openFolder has to open the file itself.
    // With no stored path it falls back to the desktop argument, publishes it as an application
    // property and writes it to the file.
    EXPECT_EQ(KWOLearningFiles::openFolder(settings, file, desktop), desktop);
    EXPECT_EQ(qApp->property("learningFilesPath").toString(), desktop);
    ASSERT_TRUE(QFile::exists(file));
    // A separate QSettings reads the key, so this check does not depend on AppSettings.
    EXPECT_EQ(QSettings(file, QSettings::IniFormat).value("filePath/path").toString(), desktop);
}

TEST(LearningFilesTest, NonAsciiFolderRoundTrips)
{
    testsupport::TempDir tmp;
    const QString file = qs(tmp.file("Config.ini"));
    const QString chosen = QStringLiteral("/home/学生/学习资料 2026");
    {
        AppSettings settings;
        settings.init(file);
        settings.setValue("filePath/path", chosen);
    }
    // Written with the ini format's escapes, not raw UTF-8.
    const std::string raw = testsupport::readFile(file.toStdString());
    // A character such as 学 (U+5B66) appears in the file as \x5b66, so its UTF-8 bytes must not be
    // found.
    EXPECT_EQ(raw.find("学生"), std::string::npos) << raw;

    AppSettings settings;
    // The file now holds a path, so the desktop argument is ignored.
    EXPECT_EQ(KWOLearningFiles::openFolder(settings, file, "/desktop"), chosen);
    EXPECT_EQ(qApp->property("learningFilesPath").toString(), chosen);
}

TEST(DotbookHolderTest, CallsBeforeCreateAreDroppedWithoutLogging)
{
    // A message handler is a plain function pointer, so the lambda cannot capture; a static list
    // is reachable without that. It is cleared because it survives a repeated run.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { logged.append(text); });
    // Built after the handler is installed, so a message from the constructor would be collected
    // too.
    DotbookHolder holder;
    EXPECT_FALSE(holder.AddDot("KWOZXJSDZXZB_95", "{}"));
    holder.AddDotImmediately();
    EXPECT_FALSE(holder.AddDot_Y(QJsonObject{{"a", 1}}));
    holder.ETSwitch_Y(true);
    holder.SetClassID("0");
    holder.SetRole(ET_Role_Client);
    // Restored before the checks, so that later output goes to the usual handler again.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
    EXPECT_FALSE(holder.isCreated());
}

TEST(DotbookHolderTest, AfterCreateDotsReachTheFacade)
{
    static QStringList logged;
    logged.clear();
    DotbookHolder holder;
    holder.create();
    ASSERT_TRUE(holder.isCreated());
    Dotbook *first = holder.dotbook();
    holder.create();
    EXPECT_EQ(holder.dotbook(), first); // one facade only
    // Installed after create(), which keeps messages of the creation itself out of the list.
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { logged.append(text); });
    holder.AddDot("KWOZXJSDZXZB_95", "{\"a\":1}");
    holder.AddDotImmediately();
    qInstallMessageHandler(previous);
    // The messages logged during the two calls are the evidence that they got past the holder.
    EXPECT_TRUE(logged.join('\n').contains("AddDot:")) << logged.join('\n').toStdString();
    EXPECT_TRUE(logged.join('\n').contains("AddDotImmediately"));
}

} // namespace
