/*
 * Runs the updater's control flow in the test process against a local simulated school server and
 * checks what it leaves in a temporary program folder. A test writes a configuration, has the
 * server offer a patch or a full package, and lets a controller run until it asks to exit. Boxes,
 * program starts, file locks and the list of running programs go through a fake host, which
 * answers from preset values and records what was asked. Version data and the downloader are
 * process-wide objects shared by all runs, so state left by one run can reach the next. Relative
 * paths such as temp resolve against the working directory, so the program folder has to be
 * current before a run starts.
 */
#include "updater/Controller.h"
#include "updater/InstallJournal.h"
#include "updater/Download.h"
#include "updater/HttpAPI.h"
#include "PatchZip.h"
#include "ProgramFolder.h"
#include "QtTestHelpers.h"
#include "SchoolSim.h"
#include "updater/StuMainWindow.h"
#include "updater/TecMainWindow.h"
#include "updater/UpdaterConfig.h"
#include "updater/UpdaterHost.h"
#include "updater/VersionInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProgressBar>
#include <QProcess>
#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>

using namespace updater;
using testsupport::qstr;
using testupdater::ProgramFolder;

namespace {

// Used both for the address written into the configuration and for the route added to the server.
// The two have to agree, or the version check misses the offered reply.
const char kCheckPath[] = "/brindlewood/version/public/checkVersion.do";

// Answers the boxes from a list and records what the flow asked for.
class FakeHost : public UpdaterHost
{
public:
    // Answers are consumed in order, one per box. Once the list is empty each box is closed, so a
    // test that scripts a single Retry gets one retry and then a final Close if the second attempt
    // fails too.
    Answer showBox(Box box, const QString &text, const QString &detail) override
    {
        boxes.append({box, text});
        details.append(detail);
        return answers.isEmpty() ? Answer::Close : answers.takeFirst();
    }
    // Nothing is launched. The program goes in front of its arguments, so one recorded start
    // compares as a single list, and a plain client start is a list of one path.
    bool startDetached(const QString &program, const QStringList &arguments, const QString &) override
    {
        started.append(QStringList{program} + arguments);
        return true;
    }
    // Only notes the code and returns, so the caller goes on running after it has asked to exit.
    // run() watches this value to learn that the flow is over.
    void exitProgram(int code) override { exitCode = code; }
    // The name is recorded before the decision, so refused files are listed too. Only the last
    // path component is kept: sub/a.so appears as a.so.
    bool mayReplace(const QString &path) override
    {
        replaced.append(QFileInfo(path).fileName());
        return replaceCheck ? replaceCheck(path) : true;
    }
    // Matches a whole list entry regardless of case, so CLIENT.BIN is found when client.bin is
    // asked for.
    bool isProgramRunning(const QString &name) override { return running.contains(name, Qt::CaseInsensitive); }

    QList<QPair<Box, QString>> boxes;
    QStringList details;
    QList<Answer> answers;
    QList<QStringList> started;
    QStringList replaced;
    QStringList running;
    // Left empty, it allows each replacement. It is called in the middle of an installation, so a
    // test can also use it to act at that exact moment.
    std::function<bool(const QString &)> replaceCheck;
    // -1 means the flow has not ended; waiting tests look for a value of 0 or more.
    int exitCode = -1;
};

// Bytes that do not compress.
QByteArray noise(int size)
{
    QByteArray out(size, Qt::Uninitialized);
    // The state must not start at zero, because shifts and xors of zero stay zero. The fixed start
    // gives the same bytes in each run, and since they do not compress, an archive of them is
    // about as large as its content. The tests that stall half-way count on that.
    quint32 x = 2463534242u;
    for (int i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out[i] = char(x);
    }
    return out;
}

class ControllerTest : public ::testing::Test
{
protected:
    // A fatal failure here makes the framework skip the test body, so no test runs against a
    // server that did not start.
    void SetUp() override { ASSERT_TRUE(sim.ok()); }

    QByteArray ini(int appId = 30, const QString &shield = {}, const QString &mutex = {}) const
    {
        // The address contains the running server's port, so the configuration is only good for
        // this fixture's server.
        return ProgramFolder::ini(appId, "1.5.3", qstr(sim.url(kCheckPath)), shield, mutex);
    }
    // Serves the patch (its bytes) and a version reply offering it.
    void offerPatch(const QByteArray &zip, const QString &patchVersion = "1.5.4", bool withDigest = true,
                    const QString &sha = QString())
    {
        files.write("patch.zip", zip.toStdString());
        QJsonObject patch{{"version", patchVersion},
                          {"isForceUpdate", 1},
                          {"describe", "<b>fixes</b>"},
                          {"url", qstr(sim.url("/files/patch.zip"))}};
        // Size and digest are given or left out together. A digest passed in replaces the real one
        // while the size stays right, so only the digest check can object.
        if (withDigest) {
            patch.insert("size", zip.size());
            patch.insert("sha256", sha.isEmpty() ? testupdater::sha256Hex(zip) : sha);
        }
        // An empty top-level version with an entry in patchs makes this a patch offer; a full
        // package puts its version and address at the top level instead.
        offer(QJsonObject{{"version", ""}, {"patchs", QJsonArray{patch}}});
    }
    void offer(const QJsonObject &body)
    {
        // Tests call this repeatedly without clearing the routes, so they rely on the route added
        // last being the one that answers.
        const QJsonObject route{
            {"method", "POST"}, {"path", kCheckPath}, {"json", QJsonObject{{"status", 1}, {"body", body}}}};
        ASSERT_TRUE(sim.addRoute(QJsonDocument(route).toJson().toStdString()));
    }
    // One updater run in this process, until it ends.
    void run(FakeHost &host)
    {
        VersionInfo::instance() = VersionInfo(); // one version check per program run
        ASSERT_EQ(readConfig(), 0);
        // A relative path: it creates temp in whichever folder is current.
        QDir().mkpath("temp");
        Controller controller(host);
        controller.start();
        // The wait lets the downloads and signals of the flow proceed. A fatal assertion leaves
        // only this helper, not the calling test, whose later checks still run after a timeout.
        ASSERT_TRUE(testsupport::waitUntil([&] { return host.exitCode >= 0; }, 20000));
    }
    // The run ended through exactly this one box, starting nothing.
    void expectOnlyBox(const FakeHost &host, const char *text) const
    {
        // Fatal, because the next line reads the first box and must not do so on an empty list.
        // The exit code is 0 although the update failed: the failure shows in the box, not in the
        // code.
        ASSERT_EQ(host.boxes.size(), 1) << qPrintable(boxTexts(host));
        EXPECT_EQ(host.boxes.at(0).second, QString::fromUtf8(text));
        EXPECT_TRUE(host.started.isEmpty());
        EXPECT_EQ(host.exitCode, 0);
    }
    // Serves an installer package and offers it as a forced full version.
    void offerPackage(const QByteArray &installer, const QString &version)
    {
        files.write("Client", installer.toStdString());
        // There is no patchs entry, so the top-level address is what gets downloaded, checked
        // against the size and digest and run as a program.
        offer(QJsonObject{{"version", version},
                          {"isForceUpdate", 1},
                          {"url", qstr(sim.url("/files/Client"))},
                          {"size", installer.size()},
                          {"sha256", testupdater::sha256Hex(installer)}});
    }
    QString boxTexts(const FakeHost &host) const
    {
        QStringList texts;
        for (const auto &box : host.boxes)
            texts << box.second;
        return texts.join(" | ");
    }

    // Declared before the server because the server's options take this folder's path. Members are
    // destroyed in reverse order, so the folder outlives the server object.
    testsupport::TempDir files;
    testsupport::SchoolSim sim{testsupport::SchoolSim::Options{{}, files.path()}};
};

// The archive lists Updater before b.dat, yet the program has to cope with replacing its own file.
// The old updater is not overwritten but moved aside under a name starting with Updater_20, and an
// aside file from an earlier update is cleared away.
TEST_F(ControllerTest, AForcedPatchInstallsItsFilesUpdaterLastThenStartsTheClient)
{
    ProgramFolder folder(ini());
    for (const char *name : {"sub/a.so", "b.dat", "Updater"})
        folder.write(name, QByteArray("old ") + name);
    folder.write("Updater_20200101000000", "older updater");
    folder.write("Updater_backup", "kept");
    offerPatch(testupdater::makeZip(
        files.file("p.zip").c_str() + QString(),
        {{"sub/a.so", "new a"}, {"Updater.ini", ini(30, "x.so")}, {"Updater", "new updater"}, {"b.dat", "new b"}}));
    FakeHost host;
    run(host);
    EXPECT_EQ(host.exitCode, 0);
    EXPECT_TRUE(host.boxes.isEmpty()) << qPrintable(boxTexts(host));
    // The host is asked about the ordinary files in archive order and not about Updater, which is
    // handled apart from them.
    EXPECT_EQ(host.replaced, QStringList({"a.so", "b.dat", "Updater.ini"}));
    EXPECT_EQ(folder.read("sub/a.so"), "new a");
    EXPECT_EQ(folder.read("b.dat"), "new b");
    EXPECT_EQ(folder.read("Updater"), "new updater");
    EXPECT_TRUE(folder.read("Updater.ini").contains("x.so"));
    ASSERT_EQ(host.started.size(), 1);
    EXPECT_EQ(host.started.at(0), QStringList({folder.file("Client")}));
    EXPECT_EQ(QDir(folder.file("temp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList());
    EXPECT_FALSE(QFile::exists(folder.file("Updater_20200101000000")));
    // Shares the prefix but has no digits after it, so the clean-up must leave it alone.
    EXPECT_TRUE(QFile::exists(folder.file("Updater_backup")));
    const QStringList aside = QDir(folder.path()).entryList({"Updater_20*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    // The one aside file left is the updater replaced in this run, not the older one from 2020.
    EXPECT_EQ(folder.read(aside.at(0)), "old Updater");
}

// Each package also holds a good b.dat, placed first, so a flow that installed entries as it met
// them would leave a change behind. The snapshots before and after have to be equal.
TEST_F(ControllerTest, CorruptedPackagesLeaveTheFolderAsItWas)
{
    struct Case
    {
        const char *label;
        QList<QPair<QString, QByteArray>> entries;
        bool wrongDigest;
        const char *box;
    };
    // The first case fails at the digest and the next three at unpacking. The last one unpacks
    // well and fails during installation, because blocked is a folder on disk: by then b.dat,
    // new/added.txt and possibly the updater have been touched and must be put back, and the new
    // folder removed.
    const Case cases[] = {
        {"wrong digest", {{"b.dat", "new"}}, true, "下载文件失败，请关闭后重试！"},
        {"parent step", {{"b.dat", "new"}, {"../x", "evil"}}, false, "更新文件解压失败,请关闭后重试！"},
        {"absolute", {{"b.dat", "new"}, {"/tmp/kwo-abs-x", "evil"}}, false, "更新文件解压失败,请关闭后重试！"},
        {"link", {{"b.dat", "new"}, {"lnk", "->/etc"}}, false, "更新文件解压失败,请关闭后重试！"},
        {"folder where a file goes",
         {{"b.dat", "new"}, {"new/added.txt", "x"}, {"Updater", "u"}, {"blocked", "x"}},
         false,
         "更新补丁失败,请关闭后重试！"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        ProgramFolder folder(ini());
        folder.write("b.dat", "old b");
        folder.write("Updater", "old updater", true);
        folder.write("blocked/inside", "x");
        const auto before = folder.snapshot("log");
        // Where ../x would land if it were resolved from the program folder; the snapshot does not
        // cover that place.
        const QString outside = QFileInfo(folder.path()).path() + "/x";
        offerPatch(testupdater::makeZip(qstr(files.file("p.zip")), c.entries), "1.5.4", true,
                   c.wrongDigest ? testupdater::sha256Hex("other") : QString());
        FakeHost host;
        run(host);
        EXPECT_EQ(host.exitCode, 0);
        ASSERT_EQ(host.boxes.size(), 1) << qPrintable(boxTexts(host));
        EXPECT_EQ(host.boxes.at(0).second, QString::fromUtf8(c.box));
        EXPECT_TRUE(host.started.isEmpty());
        auto after = folder.snapshot("log");
        // run() creates temp itself, so the folder's own entry is dropped from both sides.
        // Anything left inside temp has a key of its own and would still show as a difference.
        after.remove("temp/");
        auto expected = before;
        expected.remove("temp/");
        // Names are compared before contents, so a missing or extra file is reported as a short
        // list of names first.
        EXPECT_EQ(after.keys(), expected.keys());
        EXPECT_EQ(after, expected);
        EXPECT_FALSE(QFile::exists(outside));
        EXPECT_FALSE(QFile::exists("/tmp/kwo-abs-x"));
    }
}

// The one-time route sends 10 of its 40 bytes and is then used up, so the Retry answer reaches the
// real file in the served folder. The second half checks versions that contain path steps, since a
// version becomes a folder name in the path of the new updater.
TEST_F(ControllerTest, ACutTransferIsRetriedAndAVersionThatIsNoPathIsRefused)
{
    ProgramFolder folder(ini());
    const QByteArray zip = testupdater::makeZip(qstr(files.file("p.zip")), {{"b.dat", "new"}});
    offerPatch(zip);
    // The first transfer is cut; the second is served whole.
    ASSERT_TRUE(sim.addRoute(
        R"({"method": "GET", "path": "/files/patch.zip", "body": "0123456789012345678901234567890123456789",
                                 "closeAfterBytes": 10, "times": 1})"));
    FakeHost host;
    host.answers = {UpdaterHost::Answer::Retry};
    run(host);
    ASSERT_EQ(host.boxes.size(), 1) << qPrintable(boxTexts(host));
    EXPECT_EQ(host.boxes.at(0).second, QStringLiteral("下载文件失败，请关闭后重试！"));
    EXPECT_EQ(folder.read("b.dat"), "new");
    EXPECT_EQ(host.started.size(), 1);

    // The second value begins like a proper version, so a check that looks only at the start would
    // let it through.
    for (const char *version : {"../../x", "1.5.4/../../../y"}) {
        SCOPED_TRACE(version);
        offerPatch(zip, version);
        FakeHost bad;
        run(bad);
        expectOnlyBox(bad, "数据返回错误，请稍后再试~");
    }
    // The same rule for a full package, where the version stands at the top level.
    offer(QJsonObject{{"version", "../../bin/sh"}, {"isForceUpdate", 1}, {"url", qstr(sim.url("/files/patch.zip"))}});
    FakeHost bad;
    run(bad);
    expectOnlyBox(bad, "数据返回错误，请稍后再试~");
}

TEST_F(ControllerTest, ASizeThatIsNoWholeNumberUpTo4GiBIsBadData)
{
    // In order: far beyond 64 bits, just above the largest signed 64-bit value (about 9.22e18),
    // one more than 2^32, negative, fractional, a number written as text, and null. The doubles
    // have to be checked before conversion, as converting one that does not fit an integer type is
    // undefined in C++.
    const QJsonValue bad[] = {1e300, 9.3e18, 4294967297.0, -1, 1.5, QStringLiteral("12"), QJsonValue::Null};
    for (const QJsonValue &size : bad) {
        for (const bool inPatch : {true, false}) {
            SCOPED_TRACE(QJsonDocument(QJsonArray{size}).toJson(QJsonDocument::Compact).toStdString()
                         + (inPatch ? " patch" : " package"));
            ProgramFolder folder(ini());
            QJsonObject offered{
                {"version", "1.5.4"}, {"isForceUpdate", 1}, {"url", qstr(sim.url("/files/x"))}, {"size", size}};
            offer(inPatch ? QJsonObject{{"version", ""}, {"patchs", QJsonArray{offered}}} : offered);
            FakeHost host;
            run(host);
            expectOnlyBox(host, "数据返回错误，请稍后再试~");
            // No request for the file was made, so the bad size is refused while the reply is read
            // and not after a download.
            EXPECT_TRUE(testsupport::jsonArray(sim.requests("/files/x")).isEmpty());
        }
    }
    // The bounds themselves are sizes.
    for (const double size : {0.0, 4294967296.0}) {
        // Both 0 and 2^32 are accepted. The offer is not forced and has no address, so the run
        // ends without a box, and the size can be read afterwards because run() resets the version
        // data at its start, not at its end.
        ProgramFolder folder(ini());
        offer(QJsonObject{
            {"version", ""},
            {"patchs", QJsonArray{QJsonObject{{"version", "1.5.4"}, {"isForceUpdate", 0}, {"size", size}}}}});
        FakeHost host;
        run(host);
        EXPECT_TRUE(host.boxes.isEmpty()) << qPrintable(boxTexts(host));
        EXPECT_EQ(VersionInfo::instance().patchSize, qint64(size));
    }
}

// The server goes silent for 60 s while the downloader gives up after 1 s without progress, well
// inside the 20 s that run() waits. The box, its Retry answer and the second transfer all happen
// within one run.
TEST_F(ControllerTest, AStalledDownloadFailsWithTheRetryBox)
{
    ProgramFolder folder(ini());
    offerPatch(testupdater::makeZip(qstr(files.file("p.zip")), {{"b.dat", "new"}}));
    // The first transfer stalls half-way for a minute; the retry is served whole.
    ASSERT_TRUE(sim.addRoute(
        R"({"method": "GET", "path": "/files/patch.zip", "body": "0123456789012345678901234567890123456789",
                                 "stallMs": 60000, "times": 1})"));
    Download::instance()->setStallTimeout(1000);
    FakeHost host;
    host.answers = {UpdaterHost::Answer::Retry};
    run(host);
    // The downloader is shared by the whole process, so the short limit must not stay for later
    // tests. This line is reached even when run() times out, since its assertion ends only the
    // helper.
    Download::instance()->setStallTimeout(Download::kDefaultStallTimeoutMs);
    ASSERT_EQ(host.boxes.size(), 1) << qPrintable(boxTexts(host));
    EXPECT_EQ(host.boxes.at(0).first, UpdaterHost::Box::Download);
    EXPECT_EQ(folder.read("b.dat"), "new");
    EXPECT_EQ(host.started.size(), 1);
}

// Without a length, the end of the connection is the only end of the body, so a cut transfer looks
// like a complete one. The patch really is 10 bytes short and the installer is whole, but the
// updater cannot tell the two apart and has to refuse both.
TEST_F(ControllerTest, APackageWhoseLengthCannotBeConfirmedIsNeitherRunNorInstalled)
{
    const QByteArray zip = testupdater::makeZip(qstr(files.file("p.zip")), {{"b.dat", "new"}});
    files.write("patch.zip", zip.toStdString());
    files.write("Client", "#!/bin/sh\ntouch setup.ran\n");
    struct Case
    {
        const char *label;
        QJsonObject body;
    };
    // Neither names a size or a digest, and the server sends no length.
    const Case cases[] = {
        {"patch cut short",
         QJsonObject{{"version", ""},
                     {"patchs", QJsonArray{QJsonObject{{"version", "1.5.4"},
                                                       {"isForceUpdate", 1},
                                                       {"url", qstr(sim.url("/files/patch.zip?noLength=1&closeAfter="
                                                                            + std::to_string(zip.size() - 10)))}}}}}},
        {"whole installer",
         QJsonObject{{"version", "1.6.0"}, {"isForceUpdate", 1}, {"url", qstr(sim.url("/files/Client?noLength=1"))}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        ProgramFolder folder(ini());
        offer(c.body);
        FakeHost host;
        run(host);
        expectOnlyBox(host, "下载文件失败，请关闭后重试！");
        // value(0) gives an empty string when no box was shown, so this fails as an ordinary check
        // instead of reading past the list.
        EXPECT_FALSE(host.details.value(0).isEmpty());
        EXPECT_FALSE(QFile::exists(folder.file("b.dat")));
        // The installer would create this file in its working folder, so its absence shows that
        // the script was not run.
        EXPECT_FALSE(QFile::exists(folder.file("temp/setup.ran")));
        EXPECT_FALSE(QFile::exists(folder.file("temp/Client")));
    }
}

// sub/a.so is listed in the configuration as a file that may wait. Being in use, it is kept under
// temp/shield with its relative path while the rest of the patch is installed; the next run moves
// it into place before it handles its own patch.
TEST_F(ControllerTest, AFileInUseIsDeferredAndAppliedAtTheNextUpdate)
{
    ProgramFolder folder(ini(30, "sub/a.so"));
    folder.write("sub/a.so", "old a");
    folder.write("b.dat", "old b");
    offerPatch(testupdater::makeZip(qstr(files.file("p.zip")), {{"sub/a.so", "new a"}, {"b.dat", "new b"}}));
    FakeHost host;
    host.replaceCheck = [](const QString &path) { return !path.endsWith("a.so"); };
    run(host);
    EXPECT_TRUE(host.boxes.isEmpty()) << qPrintable(boxTexts(host));
    EXPECT_EQ(folder.read("sub/a.so"), "old a");
    EXPECT_EQ(folder.read("temp/shield/sub/a.so"), "new a");
    EXPECT_EQ(folder.read("b.dat"), "new b");
    // The rest of the run's working files are gone; only the deferred copy may survive the end of
    // the run.
    EXPECT_EQ(QDir(folder.file("temp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"shield"}));

    // A locked file that is not listed fails the whole patch.
    offerPatch(testupdater::makeZip(qstr(files.file("p.zip")), {{"b.dat", "newer b"}}), "1.5.5");
    FakeHost locked;
    // a.so is free this time, while b.dat is in use and not listed, so it cannot be deferred.
    locked.replaceCheck = [](const QString &path) { return !path.endsWith("b.dat"); };
    run(locked);
    ASSERT_EQ(locked.boxes.size(), 1);
    EXPECT_EQ(locked.boxes.at(0).second, QStringLiteral("更新补丁失败,请关闭后重试！"));
    EXPECT_EQ(folder.read("b.dat"), "new b");
    // That run applied the deferred file before it began.
    EXPECT_EQ(folder.read("sub/a.so"), "new a");
    EXPECT_FALSE(QFile::exists(folder.file("temp/shield")));
}

// The interrupted state is caught by copying the folder from inside the replacement check for
// c.dat, when a.dat and b/new.dat are already installed. The copy then goes through the next
// start.
TEST_F(ControllerTest, AnInstallationCutShortIsRolledBackAtTheNextStart)
{
    ProgramFolder folder(ini());
    folder.write("a.dat", "old a");
    folder.write("c.dat", "old c");
    folder.write("Updater", "old updater");
    const auto before = folder.snapshot("log");
    offerPatch(testupdater::makeZip(
        qstr(files.file("p.zip")), {{"a.dat", "new a"}, {"b/new.dat", "added"}, {"Updater", "u"}, {"c.dat", "new c"}}));
    // The program "dies" while c.dat is about to be replaced: the folder as it
    // is then is kept aside, and the next start runs on that copy.
    const QString killed = QFileInfo(folder.path()).path() + "/killed";
    FakeHost host;
    host.replaceCheck = [&](const QString &path) {
        if (path.endsWith("c.dat")) {
            // The copy is made before the refusal takes effect. Returning false makes this run
            // fail and clean up its own folder, while the copy keeps the half-installed files and
            // their journal.
            QProcess::execute("cp", {"-a", folder.path(), killed});
            return false;
        }
        return true;
    };
    run(host);
    ASSERT_TRUE(QFileInfo(killed + "/temp/install.journal").isFile());
    EXPECT_EQ(QFileInfo(killed + "/a.dat").size(), 5); // "new a" in place
    // Next start in the killed folder: the journal puts everything back
    // (the program undoes it before it reads its configuration).
    ASSERT_TRUE(QDir::setCurrent(killed));
    // Drops the patch offer; otherwise the next run would install it again and hide whether the
    // rollback worked.
    ASSERT_TRUE(sim.resetRoutes());
    EXPECT_TRUE(updater::InstallJournal::rollBack());
    EXPECT_FALSE(updater::InstallJournal::rollBack()); // nothing left to undo
    FakeHost next;
    run(next);
    QDir::setCurrent(folder.path());
    EXPECT_EQ(next.started.size(), 1); // up to date: the client starts
    const QDir k(killed);
    // Keys ending in a slash are folders and need only exist; the others are files compared byte
    // by byte. Entries under temp are skipped, since a run changes them.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (it.key().startsWith("temp"))
            continue;
        QFile f(k.filePath(it.key()));
        if (it.key().endsWith('/'))
            EXPECT_TRUE(QFileInfo(k.filePath(it.key())).isDir()) << qPrintable(it.key());
        else
            EXPECT_TRUE(f.open(QIODevice::ReadOnly) && f.readAll() == it.value()) << qPrintable(it.key());
    }
    EXPECT_FALSE(QFile::exists(killed + "/b/new.dat"));
    // The patch had created this folder, so undoing it means removing the folder as well as the
    // file in it.
    EXPECT_FALSE(QFile::exists(killed + "/b"));
    EXPECT_TRUE(QDir(killed).entryList({"Updater_20*"}).isEmpty());
}

// Three separate scenes share one server. The one that stops the server has to come last, because
// nothing starts it again.
TEST_F(ControllerTest, RunningProgramsNetworkFailuresAndNotForcedOffers)
{
    {
        ProgramFolder folder(ini(30, {}, "client.bin|"));
        offerPatch(testupdater::makeZip(qstr(files.file("p.zip")), {{"b.dat", "new"}}));
        FakeHost host;
        host.running = QStringList{"CLIENT.BIN"};
        run(host);
        ASSERT_EQ(host.boxes.size(), 1);
        // The box names the program as the configuration spells it, without the trailing separator
        // and not in the upper case of the running one.
        EXPECT_EQ(host.boxes.at(0).second, QStringLiteral("client.bin正在运行！请关闭后重试！"));
        // Programs are checked before the download, so the patch was not even requested.
        EXPECT_TRUE(testsupport::jsonArray(sim.requests("/files/patch.zip")).isEmpty());
        EXPECT_FALSE(QFile::exists(folder.file("b.dat")));
    }
    {
        ProgramFolder folder(ini());
        offer(QJsonObject{{"version", "1.6.0"}, {"isForceUpdate", 0}, {"url", qstr(sim.url("/files/Client"))}});
        FakeHost host;
        run(host);
        EXPECT_TRUE(host.boxes.isEmpty());
        EXPECT_EQ(host.started.size(), 1);
        EXPECT_TRUE(testsupport::jsonArray(sim.requests("/files/Client")).isEmpty());
    }
    {
        // The folder is made before the server stops, so the configuration still holds an address
        // that was valid; the version check then finds nobody listening.
        ProgramFolder folder(ini());
        sim.stop();
        FakeHost host;
        run(host);
        expectOnlyBox(host, "由于网络问题暂时无法重启，请稍后再试~");
    }
}

// A listed program started while the update downloads keeps it from being
// installed, as one that ran before the download does.
TEST_F(ControllerTest, AProgramStartedDuringTheDownloadIsFoundBeforeTheInstall)
{
    for (const bool patch : {true, false}) {
        SCOPED_TRACE(patch ? "patch" : "full package");
        ProgramFolder folder(ini(30, {}, "client.bin"));
        if (patch)
            offerPatch(testupdater::makeZip(qstr(files.file("p.zip")), {{"b.dat", "new"}}));
        else
            offerPackage("#!/bin/sh\necho ran > ../ran\n", "1.6.0");
        FakeHost host;
        // The program appears with the first progress signal, after the check before the download
        // has passed, so only a second check before the install can find it.
        QMetaObject::Connection started = QObject::connect(Download::instance(),
                                                           &Download::signal_download_file_percent,
                                                           [&] { host.running = QStringList{"CLIENT.BIN"}; });
        run(host);
        // The connection has no receiver object that would end it, and the downloader outlives
        // this loop. Left in place, the lambda would write to a host that no longer exists.
        QObject::disconnect(started);
        expectOnlyBox(host, "client.bin正在运行！请关闭后重试！");
        EXPECT_FALSE(QFile::exists(folder.file("b.dat")));
        EXPECT_FALSE(QFile::exists(folder.file("ran")));
    }
}

// The installer runs in temp, so its ../../1.3.0 is a folder beside the program folder, the same
// place as ../1.3.0 seen from the program folder. The updater it writes there is the one that must
// be started.
TEST_F(ControllerTest, AForcedFullPackageRunsAndHandsOverToTheNewUpdater)
{
    ProgramFolder folder(ini());
    offerPackage("#!/bin/sh\nmkdir -p ../../1.3.0 && echo new > ../../1.3.0/Updater\n", "1.3.0");
    FakeHost host;
    run(host);
    EXPECT_TRUE(host.boxes.isEmpty()) << qPrintable(boxTexts(host));
    ASSERT_EQ(host.started.size(), 1);
    EXPECT_EQ(host.started.at(0), QStringList({QFileInfo("../1.3.0/Updater").absoluteFilePath(), "-not_check_single"}));
    const QFile::Permissions mode = QFileInfo(folder.file("temp/Client")).permissions();
    EXPECT_EQ(mode & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // In Qt's permission flags this mask covers the read, write and execute bits of the group and
    // of others.
    EXPECT_EQ(mode & 0x0077, 0); // nobody else

    // An installer that fails gives the install box and no hand-over.
    offerPackage("#!/bin/sh\nexit 3\n", "1.4.0");
    FakeHost bad;
    run(bad);
    expectOnlyBox(bad, "更新补丁失败,请关闭后重试！");
}

// The steps of run() are spelled out here because the window has to be looked at while the
// download is still going on.
TEST_F(ControllerTest, TheStudentWindowFollowsTheDownloadAndOtherAppsShowNone)
{
    ProgramFolder folder(ini(30));
    // 200 KiB of incompressible bytes put the pause after 102400 bytes near the middle. At 4096
    // bytes every 20 ms that point is reached after 25 pieces, about half a second, and the 3 s
    // pause follows.
    const QByteArray zip = testupdater::makeZip(qstr(files.file("p.zip")), {{"big.bin", noise(200 * 1024)}});
    files.write("patch.zip", zip.toStdString());
    offer(QJsonObject{
        {"version", ""},
        {"patchs",
         QJsonArray{QJsonObject{
             {"version", "1.5.4"},
             {"isForceUpdate", 1},
             // Half the patch, then a pause: the window shows the download under
             // way for a while, even when the machine is too busy to look often.
             {"url", qstr(sim.url("/files/patch.zip?chunk=4096&chunkDelayMs=20&stallAfter=102400&stallMs=3000"))}}}}});
    ASSERT_EQ(readConfig(), 0);
    QDir().mkpath("temp");
    FakeHost host;
    Controller controller(host);
    controller.start();
    auto *label = controller.stuWindow()->findChild<QLabel *>("label_b_title");
    auto *bar = controller.stuWindow()->findChild<QProgressBar *>("percent");
    ASSERT_TRUE(label && bar);
    ASSERT_TRUE(testsupport::waitUntil([&] {
        // The bare title is the text before any progress. Once it has changed and the bar is below
        // 100, the window is showing a download under way.
        return label->text() != QStringLiteral("正在更新") && bar->value() < 100 && controller.stuWindow()->isVisible();
    }));
    // No events are handled between the wait and this line, so label and bar belong to the same
    // progress step.
    EXPECT_EQ(label->text(), QStringLiteral("正在更新 %1%").arg(bar->value()));
    EXPECT_FALSE(controller.tecWindow()->isVisible());
    // Under a real X server the window is also kept as a picture.
    const QString shots = QString::fromLocal8Bit(qgetenv("KWO_SCREENSHOT_DIR"));
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        EXPECT_TRUE(controller.stuWindow()->grab().save(shots + "/updater-student-window.png"));
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return host.exitCode >= 0; }, 20000));

    // The same patch offered to another application number: the update is carried out and the
    // client started, but neither window is shown.
    ProgramFolder other(ini(12));
    offerPatch(zip, "1.5.5");
    ASSERT_EQ(readConfig(), 0);
    QDir().mkpath("temp");
    FakeHost quiet;
    Controller silent(quiet);
    silent.start();
    ASSERT_TRUE(testsupport::waitUntil([&] { return quiet.exitCode >= 0; }, 20000));
    EXPECT_FALSE(silent.stuWindow()->isVisible());
    EXPECT_FALSE(silent.tecWindow()->isVisible());
    EXPECT_EQ(quiet.started.size(), 1);
}

} // namespace

namespace {

// The transfer belongs to the shared downloader and not to the controller, so it goes on after the
// controller is destroyed. Its late signals must reach nothing that belonged to the controller.
TEST_F(ControllerTest, AControllerDeletedDuringItsDownloadLeavesTheTransferToEndQuietly)
{
    ProgramFolder folder(ini(30));
    const QByteArray zip = testupdater::makeZip(qstr(files.file("p.zip")), {{"big.bin", noise(100 * 1024)}});
    files.write("patch.zip", zip.toStdString());
    // A pause half-way keeps the transfer under way when the controller goes,
    // even when a busy machine hands the test its progress late.
    offer(QJsonObject{
        {"version", ""},
        {"patchs",
         QJsonArray{QJsonObject{
             {"version", "1.5.4"},
             {"isForceUpdate", 1},
             {"url", qstr(sim.url("/files/patch.zip?chunk=4096&chunkDelayMs=20&stallAfter=51200&stallMs=3000"))}}}}});
    VersionInfo::instance() = VersionInfo();
    ASSERT_EQ(readConfig(), 0);
    QDir().mkpath("temp");
    FakeHost host;
    // Watching begins before the download starts, so the end is recorded even if it comes while
    // the controller is being destroyed.
    QSignalSpy done(Download::instance(), &Download::signal_download_file_finished);
    {
        Controller controller(host);
        controller.start();
        QSignalSpy percent(Download::instance(), &Download::signal_download_file_percent);
        // The first progress signal proves that the transfer has begun; leaving the block then
        // destroys the controller in the middle of it.
        ASSERT_TRUE(testsupport::waitForSignal(percent, 10000));
    }
    // The transfer may already have ended while the controller went away.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !done.isEmpty(); }, 20000));
    EXPECT_TRUE(host.boxes.isEmpty());
    EXPECT_TRUE(host.started.isEmpty());
    // Still the initial value: with its controller gone, the flow neither ended the program nor
    // showed a box.
    EXPECT_EQ(host.exitCode, -1);
    EXPECT_FALSE(QFile::exists(folder.file("big.bin"))); // nothing installed without its controller
}

} // namespace
