#pragma once

// The bridge against our own SDK: the local school server and a broker
// (one of each for the test process, found through the RyCommon.ini that the
// process writes into its own program folder), the simulated TRTC world,
// and a student "tav_s_1" in room 880001 whose teacher is "tav_t_1".

#include <calyx/CSDKManager.h>

#include "GuiThreadWatchdog.h"
#include "SdkHarness.h"

#include <QSignalSpy>
#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace calyxtest {

constexpr const char *kApp = "1400";
constexpr const char *kRoom = "880001";
constexpr const char *kStudent = "tav_s_1";
constexpr const char *kTeacher = "tav_t_1";

// A GET route of the school server answering with `data` inside a success
// envelope.
std::string okRoute(const std::string &path, const std::string &data, const std::string &query = std::string());
// The live resources of a room of the student on a back end ("rtc_tencent",
// "rtc_huawei", "svc_xylink"), as /live/get*Resources answer them.
std::string liveResources(const std::string &platform, int room, const std::string &sig);
// The route answered only after `ms` milliseconds.
std::string delayedRoute(std::string route, int ms);

// A recording of room 880001 for a playback login: its id and its videos
// (files of this machine) with their streams ("main" the camera, "aux" the
// courseware).
struct Recording
{
    struct Video
    {
        QString file;
        const char *stream;
    };
    int id = 0;
    std::vector<Video> videos;
};
constexpr qint64 kRecordStart = 1765566000000;
constexpr qint64 kRecordLengthMs = 60000;
// Serves the room's recordings in that order: the list and each recording's
// description, which names its videos. False when a route was refused.
bool serveRecordings(testsupport::SdkHarness &h, const std::vector<Recording> &recordings);

// Takes one step of an order of joins (letters as in the order table) that
// asks the bridge or the simulated rooms and returns at once: J L G g T t
// (join and leave the room, the group, the temporary group), H R (the
// rooms hold their enter answers, let them go), N (the answers held are
// never given, and none is held from then on), X Y (the next enter of
// roomUser, of groupUser is refused; none where the user is empty). False
// for any other letter.
bool takeJoinStep(CSDKManager *sdk, char step, const std::string &roomUser, const std::string &groupUser);

// After this the process's school server is gone: later tests of the same
// process are skipped. A case that stops the server is the only case of its
// suite, and ctest runs the cases of one suite together (up to four a
// process), so none comes after it.
void markServerStopped();

class BridgeSession : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    static testsupport::SdkHarness &harness();
    CSDKManager *sdk() const { return CSDKManager::GetSDKManagerInst(); }
    // The student's login record.
    static CRyRoomLoginParam loginParam();
    // Logs in and waits for the answer (calling whileWaiting as it waits);
    // true when it was one 0.
    bool login(const std::function<void()> &whileWaiting = {});
    // Publishes the text on the room's down topic until `heard` holds (the
    // first publications after connecting may come before the subscription).
    bool publishUntil(const std::string &text, const std::function<bool()> &heard);
    bool publishUntil(const std::string &text, const std::string &topic, const std::function<bool()> &heard);
    // Runs the event loop for a short while, so that anything that would
    // still come has come.
    static void settle(int ms = 300);
    // Waits for the spy to hold at least `count` emissions.
    static bool waitCount(QSignalSpy &spy, int count, int timeoutMs = 10000);

    std::unique_ptr<QSignalSpy> loginStatus;
    // Bridge calls run through it are watched for blocking the GUI thread.
    GuiThreadWatchdog watchdog;
    // No watched call kept the GUI thread more than inCallMs (scaled with
    // the run's slow-down; it must stay below the shortest wait a blocking
    // call would make), and nothing it left queued more than a second (a
    // network wait takes seconds).
    void expectGuiThreadFree(int inCallMs = 100) const;
};

} // namespace calyxtest
