// The classroom window on an X server of its own: a lesson with the
// teacher pictured, and real pointer clicks made by other test programs'
// cases.
#include "LivingRoomTest.h"

using namespace livingroomtest;

namespace {

// Runs one test of a session program on the X server, with its pictures
// going to work (KWO_LIVING_ROOM_SHOT, put back afterwards).
testsupport::ProgramRun runPicturing(const testsupport::XvfbServer &server, const QString &program, const char *test,
                                     const testsupport::TempDir &tmp, const QString &work, int timeoutMs)
{
    const QByteArray saved = qgetenv("KWO_LIVING_ROOM_SHOT");
    qputenv("KWO_LIVING_ROOM_SHOT", work.toLocal8Bit());
    const testsupport::ProgramRun run = testsupport::runOnDisplay(server.display(), program,
                                                                  {QStringLiteral("--gtest_filter=%1").arg(test)},
                                                                  testsupport::qstr(tmp.path()), timeoutMs);
    if (saved.isNull())
        qunsetenv("KWO_LIVING_ROOM_SHOT");
    else
        qputenv("KWO_LIVING_ROOM_SHOT", saved);
    return run;
}

TEST(LivingRoomOnAnXServer, LessonWithTheTeacherPictured)
{
    testsupport::XvfbServer server({"-screen", "0", "1920x1080x24"});
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    testsupport::TempDir tmp;
    const QString work = testsupport::qstr(tmp.file("shots"));
    ASSERT_TRUE(QDir().mkpath(work));
    const testsupport::ProgramRun run = runPicturing(server, QString::fromUtf8(KWO_LIVING_ROOM_SESSION_PROGRAM),
                                                     "LivingRoomSession.TeacherFirstFrameShowsTheVideo", tmp, work,
                                                     120000);
    ASSERT_TRUE(run.finished) << "the lesson was not pictured in time";
    EXPECT_EQ(run.exitCode, 0) << run.failureReport();

    QFile report(work + "/geometry.json");
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QJsonObject g = QJsonDocument::fromJson(report.readAll()).object();
    EXPECT_EQ(QRect(g["x"].toInt(), g["y"].toInt(), g["w"].toInt(), g["h"].toInt()), QRect(243, 135, 1434, 810));
    const QImage image(work + "/livingRoom.png");
    EXPECT_EQ(image.size(), QSize(1434, 810));

    const QString artefacts = screenshotFolder();
    QFile::remove(artefacts + "/livingRoom.png");
    EXPECT_TRUE(QFile::copy(work + "/livingRoom.png", artefacts + "/livingRoom.png"));
}

// Runs one case of another test program on an X server of its own, where
// it clicks through the server's XTest; its pictures land in `work`.
void expectClicksOnAnXServer(const char *program, const char *testCase, int boundMs, const QString &work)
{
    testsupport::XvfbServer server({"-screen", "0", "1920x1080x24"});
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    testsupport::TempDir tmp;
    const testsupport::ProgramRun run = runPicturing(server, QString::fromUtf8(program), testCase, tmp, work, boundMs);
    ASSERT_TRUE(run.finished) << "the clicks were not made in time";
    EXPECT_EQ(run.exitCode, 0) << run.failureReport();
    EXPECT_FALSE(run.output.contains(QStringLiteral("[  SKIPPED ]"))) << run.failureReport();
}

// Real pointer clicks at the tool bar's volume and mark buttons in the sit
// layout while the link-mic window is up, at each window size.
TEST(LivingRoomOnAnXServer, RealClicksReachTheToolBarBesideTheLinkMicWindow)
{
    testsupport::TempDir work;
    expectClicksOnAnXServer(KWO_LIVING_ROOM_SESSION_PROGRAM, "LinkMicInTheSitLayout.TheToolBarStaysWithinReach", 180000,
                            testsupport::qstr(work.path()));
}

// Real pointer clicks at the team result's chest, the evaluation card and
// the invitation to talk while the invitation waits for its answer.
TEST(LivingRoomOnAnXServer, RealClicksReachThePopUpsBesideAnUnansweredInvitation)
{
    testsupport::TempDir work;
    expectClicksOnAnXServer(KWO_LIVING_ROOM_CARTOON_PROGRAM,
                            "CartoonPopUps.TheInvitationLeavesTheOtherPopUpsControlsToThePointer", 240000,
                            testsupport::qstr(work.path()));
}

// A real pointer click on the chat bar's send button in the group class's
// lecturer room while the student's microphone is on (the strip over the
// video's bottom shows).
TEST(LivingRoomOnAnXServer, ARealClickOnSendWithTheMicrophoneOnSendsTheLine)
{
    testsupport::TempDir work;
    const QString shots = testsupport::qstr(work.path());
    expectClicksOnAnXServer(KWO_LIVING_ROOM_CARTOON_PROGRAM, "MicrophoneStrip.ARealClickOnSendSendsTheLine", 180000,
                            shots);
    const QString artefacts = screenshotFolder();
    QFile::remove(artefacts + "/microphoneStrip.png");
    QFile::copy(shots + "/microphoneStrip.png", artefacts + "/microphoneStrip.png");
}

} // namespace
