// The configuration object's set-up step in a program folder of the test's
// own, and the render choice that its pre-application step decides.
#include "shell/KWOApplicationConfig.h"
#include "shell/KWORenderChoice.h"

#include <calyx/CSDKManager.h>
#include <TempDir.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <gtest/gtest.h>

namespace {

using testsupport::TempDir;

// Runs the configuration object's set-up against a temporary program folder, then checks its
// static helpers and the render choice on their own. A fixture test writes its input files first
// and calls init() afterwards, because init() reads and clears the folders as it finds them.
// Results are read back from disk and from state shared by the whole process: application
// properties, QDir search paths and the SDK manager's signal codes. That state outlives a test, so
// a check on it holds only for what init() sets anew.
QString q(const std::string &s)
{
    return QString::fromStdString(s);
}

// Order counts: the list is not sorted (1000021 follows 1000104, 1000035 follows 1050009), and
// comparing QLists fails on a moved code as well as on a missing one.
QList<int> expectedSignalCodes()
{
    return {1000001, 1000002, 1000003, 1000004, 1000005, 1000006, 1000007, 1000008, 1000009, 1000010, 1000011,
            1000012, 1000013, 1000014, 1000015, 1000016, 1000017, 1000018, 1000019, 1000020, 1000029, 1000030,
            1000100, 1000101, 1000102, 1000103, 1000104, 1000021, 1050001, 1050002, 1050003, 1050005, 1050008,
            1050009, 1000035, 1000105, 1000106, 1000031, 1000032, 1000033, 1000034, 1000037, 1000038, 1000039};
}

class ApplicationConfigInitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Two folders deep on purpose: the fallback "../../Environment" then resolves to
        // tmp/Environment and stays inside the temporary folder.
        program = q(tmp.file("install/program"));
        QDir().mkpath(program);
        config.setProgramDir(program);
        config.setUserConfigDir(q(tmp.file("userconfig")));
        CSDKManager::GetSDKManagerInst()->UnInit(); // forgets codes of earlier tests
    }

    // Declared before config, so it is destroyed after it.
    TempDir tmp;
    QString program;
    KWOApplicationConfig config;
};

TEST_F(ApplicationConfigInitTest, InitPreparesFoldersPropertiesAndSignalCodes)
{
    // One file in a subfolder and one at the top: clearing has to remove whole trees, not just
    // plain files.
    tmp.write("install/program/resDir/old/left.txt", "from the last run");
    tmp.write("install/program/resDir/top.txt", "x");
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // A preload folder's name is its time in milliseconds since the epoch. Going back one calendar
    // day gives a stale name at whatever hour the test runs.
    const qint64 yesterday = QDateTime::currentDateTime().addDays(-1).toMSecsSinceEpoch();
    tmp.write("install/program/preloadDir/" + std::to_string(now) + "/game/index.html", "today");
    tmp.write("install/program/preloadDir/" + std::to_string(yesterday) + "/index.html", "yesterday");
    tmp.write("install/program/preloadDir/abc/index.html", "not a time");
    // Written before a.png, so the picture expected below does not simply follow the order of
    // writing.
    tmp.write("install/program/Environment/images/login/b.png", "b");
    tmp.write("install/program/Environment/images/login/a.png", "a");
    tmp.write("install/program/version.ini",
              "[Host]\ncloudHost=http://127.0.0.1:1/\nexerciseHost=http://exercise/\npassportHost=http://passport/\n"
              "[Version]\nappVersion=3.2.1\nbusinessName=棠溪\n"
              "[VideoParams]\nwidth=1280\nheight=720\nbitrate=900\nframeRate=15\n");

    config.init();

    // Checked apart from isEmpty(), which is also true for a folder that does not exist.
    EXPECT_TRUE(QDir(program + "/resDir").exists());
    EXPECT_TRUE(QDir(program + "/resDir").isEmpty());
    const QStringList preloads = QDir(program + "/preloadDir").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_EQ(preloads, QStringList{QString::number(now)});
    EXPECT_TRUE(QFileInfo(program + "/log/appLog").isDir());
    EXPECT_TRUE(QFileInfo(program + "/pictureDir").isDir());
    EXPECT_TRUE(QFileInfo(q(tmp.file("userconfig/officialAccounts"))).isDir());

    EXPECT_EQ(config.loginImageName(), QStringLiteral("a.png"));
    // Search paths are process-wide. value(0) gives an empty string when none is set, so a missing
    // path fails the comparison instead of reading past the list.
    EXPECT_EQ(QDir::searchPaths("loginDir").value(0), program + "/Environment/images/login");
    EXPECT_EQ(QDir::searchPaths("imageDir").value(0), program + "/Environment/images");
    EXPECT_EQ(QDir::searchPaths("qssDir").value(0), program + "/Environment/qssfile");
    EXPECT_EQ(QDir::searchPaths("resDir").value(0), program + "/resDir");
    EXPECT_EQ(QDir::searchPaths("preloadDir").value(0), program + "/preloadDir");
    EXPECT_EQ(QDir::searchPaths("pictureDir").value(0), program + "/pictureDir");

    const QVariant cloudHost = qApp->property("cloudHost");
    EXPECT_EQ(cloudHost.type(), QVariant::String);
    EXPECT_EQ(cloudHost.toString(), QStringLiteral("http://127.0.0.1:1/"));
    EXPECT_EQ(qApp->property("exerciseHost").toString(), QStringLiteral("http://exercise/"));
    EXPECT_EQ(qApp->property("passportHost").toString(), QStringLiteral("http://passport/"));
    EXPECT_EQ(qApp->property("appVersion").toString(), QStringLiteral("3.2.1"));
    EXPECT_EQ(qApp->property("businessName").toString(), QStringLiteral("棠溪"));
    const struct
    {
        const char *name;
        int value;
    } numbers[] = {{"VideoWidth", 1280}, {"VideoHeight", 720}, {"VideoBitrate", 900}, {"VideoFrameRate", 15}};
    for (const auto &n : numbers) {
        // The type is checked as well as the value, since toInt() would also turn the text "1280"
        // into 1280.
        const QVariant v = qApp->property(n.name);
        EXPECT_EQ(v.type(), QVariant::Int) << n.name;
        EXPECT_EQ(v.toInt(), n.value) << n.name;
    }

    // From here on the values depend on the machine, so only the type or a fixed part of the text
    // is compared. A property that was never set has an invalid type and fails.
    EXPECT_EQ(qApp->property("scaleFactor").type(), QVariant::Double);
    EXPECT_EQ(qApp->property("openglRender").type(), QVariant::Int);
    EXPECT_TRUE(qApp->property("gpuInfo").toString().contains(QStringLiteral(";openglVersion:")));
    EXPECT_TRUE(qApp->property("OSInfo").toString().endsWith(QStringLiteral("bit")));
    EXPECT_TRUE(qApp->property("memoryInfo").toString().startsWith(QStringLiteral("可用 ")));
    for (const char *name : {"cpuInfo", "maxSizeInfo", "netType", "clientIp"})
        EXPECT_EQ(qApp->property(name).type(), QVariant::String) << name;

    // SetUp emptied the manager, so the codes found here were registered by this init().
    EXPECT_EQ(CSDKManager::GetSDKManagerInst()->RegisteredSignalTypes(), expectedSignalCodes());
}

// Clearing resDir and the stale preloads removes links, never what they
// lead to: a folder outside the program folder keeps its content.
TEST_F(ApplicationConfigInitTest, ClearingAtStartNeverFollowsALinkOutOfTheFolder)
{
    const QString outside = q(tmp.file("outside"));
    tmp.write("outside/keep.txt", "the user's file");
    // The subfolder is called abc, a name that counts as stale. If clearing went through a
    // preloadDir that is itself a link to this folder, it would delete abc and its file.
    tmp.write("outside/abc/keep.txt", "the user's folder");
    const auto outsideIntact = [&] {
        return QFile::exists(outside + "/keep.txt") && QFile::exists(outside + "/abc/keep.txt");
    };
    const qint64 yesterday = QDateTime::currentDateTime().addDays(-1).toMSecsSinceEpoch();

    // Links below the folders.
    tmp.write("install/program/resDir/old.txt", "x");
    ASSERT_TRUE(QFile::link(outside, program + "/resDir/linked"));
    tmp.write("install/program/preloadDir/abc/index.html", "x");
    // Both links are due for removal, one for its old time and the other because its name is no
    // number.
    ASSERT_TRUE(QFile::link(outside, program + "/preloadDir/" + QString::number(yesterday)));
    ASSERT_TRUE(QFile::link(outside, program + "/preloadDir/notatime"));
    config.init();
    EXPECT_TRUE(outsideIntact());
    EXPECT_TRUE(QDir(program + "/resDir").isEmpty());
    // QDir::System makes the listing include broken links too, which AllEntries alone would leave
    // out.
    EXPECT_TRUE(
        QDir(program + "/preloadDir").entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).isEmpty());

    // The folders themselves are links.
    ASSERT_TRUE(QDir(program + "/resDir").removeRecursively());
    ASSERT_TRUE(QDir(program + "/preloadDir").removeRecursively());
    ASSERT_TRUE(QFile::link(outside, program + "/resDir"));
    ASSERT_TRUE(QFile::link(outside, program + "/preloadDir"));
    config.init();
    EXPECT_TRUE(outsideIntact());
    const QFileInfo resDir(program + "/resDir");
    // isDir() follows links and would be true for a link to a folder, hence the second condition.
    EXPECT_TRUE(resDir.isDir() && !resDir.isSymLink()) << "resDir is made again as a folder of its own";
    EXPECT_TRUE(QDir(program + "/resDir").isEmpty());
    EXPECT_TRUE(QFileInfo(program + "/preloadDir").isSymLink()) << "a linked preloadDir is left as it is";
}

// Without the file the numbers must still be stored as int 0, not left unset. Earlier tests in the
// same process may have set these properties, so init() has to overwrite them too.
TEST_F(ApplicationConfigInitTest, MissingVersionIniGivesEmptyTextsAndZeros)
{
    config.init();
    EXPECT_EQ(qApp->property("cloudHost").toString(), QString());
    EXPECT_EQ(qApp->property("VideoWidth").type(), QVariant::Int);
    EXPECT_EQ(qApp->property("VideoWidth").toInt(), 0);
}

TEST_F(ApplicationConfigInitTest, EmptyLoginFolderGivesNoPictureAndMissingOneIsCreated)
{
    config.init();
    EXPECT_TRUE(config.loginImageName().isEmpty());
    // Neither Environment folder exists: the one two levels up is used.
    const QString environment = QDir::cleanPath(program + "/../../Environment");
    EXPECT_EQ(QDir::searchPaths("imageDir").value(0), environment + "/images");
    EXPECT_TRUE(QFileInfo(environment + "/images/login").isDir());
    EXPECT_EQ(environment, q(tmp.file("Environment")));
}

TEST(ApplicationConfigTest, SignalCodesAreTheFortyFourInTheirOrder)
{
    EXPECT_EQ(KWOApplicationConfig::signalTypes(), expectedSignalCodes());
    // Counted separately, so a code dropped from both lists at once is still noticed.
    EXPECT_EQ(KWOApplicationConfig::signalTypes().size(), 44);
}

TEST(ApplicationConfigTest, StalePreloadsAreThoseOfEarlierDays)
{
    TempDir tmp;
    // The current time is passed in, so the outcome does not depend on the clock.
    const QDateTime noon(QDate(2026, 3, 10), QTime(12, 0));
    const qint64 dayStart = QDateTime(QDate(2026, 3, 10), QTime(0, 0)).toMSecsSinceEpoch();
    // The limit is local midnight: dayStart - 1 is the last millisecond of 9 March and goes, while
    // dayStart itself already belongs to the 10th and stays.
    for (const qint64 name : {dayStart - 1, dayStart, dayStart + 1000})
        tmp.write("pre/" + std::to_string(name) + "/f", "x");
    // Leading digits do not make a name a time; the whole name has to be a number.
    tmp.write("pre/12abc/f", "x");
    KWOApplicationConfig::removeStalePreloads(q(tmp.file("pre")), noon);
    QStringList left = QDir(q(tmp.file("pre"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    EXPECT_EQ(left, (QStringList{QString::number(dayStart), QString::number(dayStart + 1000)}));
}

TEST(ApplicationConfigTest, ScaleFactorTextIsTheShortestForm)
{
    // A whole factor is written without a decimal part: 1.0 gives "1", not "1.0".
    EXPECT_EQ(KWOApplicationConfig::scaleFactorText(1.0), QStringLiteral("1"));
    EXPECT_EQ(KWOApplicationConfig::scaleFactorText(2.0), QStringLiteral("2"));
}

// One row of the decision table: stored and version go in, the other fields are the decision
// expected.
struct DecideCase
{
    // -1 stands for no usable stored choice, the value read() returns for a new or unreadable
    // setting.
    int stored;
    const char *version;
    int choice;
    bool setsAttribute;
    Qt::ApplicationAttribute attribute;
    bool software;
    bool store;
    bool tooLow;
};

TEST(RenderChoiceTest, DecisionTable)
{
    // Only with -1 does the version decide. "1.4 Mesa" and "garbage" give software rendering, to
    // be stored and flagged as too low; "4.5 ..." and an empty version give desktop OpenGL. A
    // stored choice wins over the version: 2 with "1.1.0" stays desktop and is not stored again.
    // An unknown 7 is passed through and sets no attribute.
    const DecideCase cases[] = {
        {-1, "1.1.0", 0, true, Qt::AA_UseSoftwareOpenGL, true, true, true},
        {-1, "1.4 Mesa", 0, true, Qt::AA_UseSoftwareOpenGL, true, true, true},
        {-1, "garbage", 0, true, Qt::AA_UseSoftwareOpenGL, true, true, true},
        {-1, "4.6.0 NVIDIA 535", 2, true, Qt::AA_UseDesktopOpenGL, false, true, false},
        {-1, "4.5 (Compatibility Profile) Mesa 22.3.6", 2, true, Qt::AA_UseDesktopOpenGL, false, true, false},
        {-1, "", 2, true, Qt::AA_UseDesktopOpenGL, false, true, false},
        {0, "4.6.0", 0, true, Qt::AA_UseSoftwareOpenGL, true, false, false},
        {1, "", 1, true, Qt::AA_UseSoftwareOpenGL, true, false, false},
        {2, "1.1.0", 2, true, Qt::AA_UseDesktopOpenGL, false, false, false},
        {3, "", 3, true, Qt::AA_UseDesktopOpenGL, false, false, false},
        {7, "", 7, false, Qt::AA_UseDesktopOpenGL, false, false, false},
    };
    for (const DecideCase &c : cases) {
        const auto d = KWORenderChoice::decide(c.stored, QString::fromUtf8(c.version));
        SCOPED_TRACE(std::to_string(c.stored) + " / " + c.version);
        EXPECT_EQ(d.choice, c.choice);
        EXPECT_EQ(d.setsAttribute, c.setsAttribute);
        // In a row that sets no attribute, such as the one for 7, the attribute is only a filler.
        if (c.setsAttribute) {
            EXPECT_EQ(d.attribute, c.attribute);
        }
        EXPECT_EQ(d.softwareOpenGL, c.software);
        EXPECT_FALSE(d.openGLES);
        EXPECT_EQ(d.store, c.store);
        EXPECT_EQ(d.versionTooLow, c.tooLow);
    }
}

TEST(RenderChoiceTest, FileIsCreatedReadAndWritten)
{
    TempDir tmp;
    const QString folder = q(tmp.file("cache/kwoStudentConfig"));
    KWORenderChoice choice(folder);
    // The first read creates the folder and the file, yet still reports that nothing is chosen.
    EXPECT_EQ(choice.read(), -1);
    EXPECT_TRUE(QFileInfo::exists(folder + "/kwoStudentConfig.ini"));
    // This search path leads to the file itself, not to its folder.
    EXPECT_EQ(QDir::searchPaths("configDir"), QStringList{folder + "/kwoStudentConfig.ini"});

    // 0 is a real choice and must not be confused with -1.
    choice.write(0);
    EXPECT_EQ(choice.read(), 0);
    QSettings ini(folder + "/kwoStudentConfig.ini", QSettings::IniFormat);
    EXPECT_EQ(ini.value("OpenglConfig/openglRender").toInt(), 0);

    // The file is replaced behind the object's back. Text that is no number must read as -1; a
    // plain toInt() would give 0, which is a valid choice.
    tmp.write("cache/kwoStudentConfig/kwoStudentConfig.ini", "[OpenglConfig]\nopenglRender=broken\n");
    EXPECT_EQ(choice.read(), -1);
}

} // namespace
