// The TRTC device manager over the simulated devices: lists, choices passed
// on to the listener registry, volumes, hot-plug and the device tests.

#include "EngineTestSupport.h"

#include "rylivertc/RyLiveDeviceListenerRegistry.h"
#include "rylivertc/RyLiveDeviceManagerTRTCImpl.h"
#include "rylivertc/RyTrtcInstance.h"

#include "rtcsim/RtcSimControl.h"
#include "rycommon/IRyCommonLog.h"

#include "../rycommon/WaitFor.h"

#include <fstream>

namespace {

// What a back end registered in the registry hears, one text per call.
class ListenerRecorder : public RYL::RyLiveDeviceListenerHandler
{
public:
    // Type and name are joined into one text, so a test can compare whole calls: type 1 with the
    // name "USB Microphone" is kept as "device 1 USB Microphone".
    int onDeviceChanged(int deviceType, const char *deviceName) override
    {
        add("device " + std::to_string(deviceType) + " " + deviceName);
        return 0;
    }
    void onRecordingVolumeChanged(int volume) override { add("recordingVolume " + std::to_string(volume)); }
    void onPlaybackVolumeChanged(int volume) override { add("playbackVolume " + std::to_string(volume)); }

    // Hands out a copy made under the lock, so the caller can walk through it while another thread
    // may still be adding calls.
    std::vector<std::string> calls()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_calls;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_calls.clear();
    }
    // Looks for the whole text, not a part of it. The search runs on the copy from calls(), which
    // has let go of the lock by then; taking m_lock here as well would block, as std::mutex is not
    // recursive.
    bool has(const std::string &call)
    {
        const auto all = calls();
        return std::find(all.begin(), all.end(), call) != all.end();
    }

private:
    void add(const std::string &call)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_calls.push_back(call);
    }
    std::mutex m_lock;
    std::vector<std::string> m_calls;
};

// The fields are atomics because the test polls them in waitFor while the callbacks may come on
// another thread.
class DeviceEvents : public RYL::IRyLiveDeviceEventHandler
{
public:
    // Keeps the last code only. The test waits for a value other than 0, so 0 has to go on meaning
    // "no error yet".
    void onError(int code, const char *) override { errors = code; }
    void onCameraReady() override { cameraReady = true; }
    void onMicReady() override { micReady = true; }
    // The count goes up before the volume is stored, so a reader that sees a count of 1 may still
    // find lastMicVolume at 0. The test waits for three reports before it reads the volume.
    void onTestMicVolume(unsigned volume) override
    {
        micVolumes++;
        lastMicVolume = volume;
    }
    void onTestSpeakerVolume(unsigned) override { speakerVolumes++; }

    std::atomic<int> errors{0};
    std::atomic<bool> cameraReady{false};
    std::atomic<bool> micReady{false};
    std::atomic<int> micVolumes{0};
    std::atomic<unsigned> lastMicVolume{0};
    std::atomic<int> speakerVolumes{0};
};

class DeviceManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rtcsim::control::reset();
        // startLog checks with ASSERT_TRUE, which leaves only startLog itself; the wrapper makes
        // such a failure end SetUp too.
        ASSERT_NO_FATAL_FAILURE(rtctest::startLog(logDir.path()));
    }
    void TearDown() override
    {
        // The manager goes first, while the simulator and the log it uses are still there. The
        // registry outlives the fixture, so the listener, a member of the fixture, has to be taken
        // out before it is destroyed.
        manager.reset();
        RYL::RyLiveDeviceListenerRegistry::getInstance().unregisterListener(3);
        rtcsim::control::reset();
        getRyCommonLogInstance()->release();
    }
    // A manager whose "RySdkConfig.ini" holds the given switch.
    void makeManager(int useTrtcDeviceChange)
    {
        const std::string ini = configDir.path() + "/RySdkConfig.ini";
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before the manager is given its path. A second call overwrites the file, which lets one
        // test try both switch values.
        std::ofstream(ini) << "[Trtc]\nUseTrtcDeviceChange=" << useTrtcDeviceChange << "\n";
        // The new manager is built before the assignment drops an old one. Tests that call this
        // twice reset the manager first, so that two never exist side by side.
        manager = std::make_unique<RYL::RyLiveDeviceManagerTRTCImpl>(ini);
    }
    // TearDown unregisters by the same key, 3; change both together.
    void listen() { RYL::RyLiveDeviceListenerRegistry::getInstance().registerListener(3, &listener); }
    std::vector<std::string> lines(const std::vector<std::string> &parts) const
    {
        return rtctest::logLines(logDir.path(), parts);
    }

    testsupport::TempDir logDir;
    testsupport::TempDir configDir;
    ListenerRecorder listener;
    std::unique_ptr<RYL::RyLiveDeviceManagerTRTCImpl> manager;
};

} // namespace

TEST_F(DeviceManagerTest, OneCollectionShowsTheNewestList)
{
    // Plugged in before the manager is built, because the log lines checked at the end are written
    // during construction.
    rtcsim::control::plugDevice(0, {"mic-2", "USB Microphone"});
    makeManager(0);
    RYL::IRyDeviceCollection *mics = manager->enumerateRecordingDevices();
    ASSERT_EQ(mics->getCount(), 2);
    EXPECT_EQ(mics->getDeviceInfo(1).deviceName, "USB Microphone");
    EXPECT_EQ(mics->getDeviceInfo(1).type, RYL::RY_DEVICE_MIC);

    RYL::IRyDeviceCollection *speakers = manager->enumeratePlaybackDevices();
    // Both calls return the same object, refilled each time. A pointer kept from the microphone
    // list therefore shows the speakers now, and its count drops from 2 to 1. Copy what you need
    // before listing another kind.
    EXPECT_EQ(speakers, mics);
    ASSERT_EQ(mics->getCount(), 1);
    EXPECT_EQ(mics->getDeviceInfo(0).deviceId, "spk-1");
    EXPECT_EQ(mics->getDeviceInfo(0).type, RYL::RY_DEVICE_SPEAKER);
    // Index 1 was the USB microphone a moment ago and now lies past the end. It has to give an
    // empty entry of type 0, not the old one.
    const RYL::RyDeviceInfo past = mics->getDeviceInfo(1);
    EXPECT_TRUE(past.deviceName.empty() && past.deviceId.empty() && past.type == 0);

    // release() empties the list but leaves the object usable: the next line still calls it, and a
    // later enumeration fills it again.
    mics->release();
    EXPECT_EQ(mics->getCount(), 0);
    EXPECT_EQ(manager->enumerateVideoDevices()->getDeviceInfo(0).deviceId, "cam-1");
    // Construction logged both lists and the current devices by name.
    EXPECT_FALSE(lines({"[EV=init]", "[USB Microphone=mic-2]"}).empty());
    EXPECT_FALSE(lines({"[CurrentMicDevice=Built-in Microphone]", "[CurrentSpeakerDevice=Built-in Speaker]"}).empty());
}

TEST_F(DeviceManagerTest, ChoicesReachTheListenersByName)
{
    rtcsim::control::plugDevice(0, {"mic-2", "USB Microphone"});
    makeManager(0);
    listen();

    // The id goes in and the name comes out: "mic-2" is looked up in the device list and heard as
    // "device 1 USB Microphone".
    manager->setRecordingDevice("mic-2");
    EXPECT_EQ(listener.calls(), std::vector<std::string>{"device 1 USB Microphone"});
    EXPECT_EQ(manager->getCurrentRecordingDevice().deviceId, "mic-2");
    EXPECT_EQ(manager->getCurrentRecordingDevice().type, RYL::RY_DEVICE_MIC);

    // A camera that is not listed still goes to TRTC, but no listener hears it.
    manager->setVideoDevice("no-such-camera");
    // Still 1, which is the microphone call from above.
    EXPECT_EQ(listener.calls().size(), 1u);
    EXPECT_EQ(rtcsim::control::journalLines("setCurrentCameraDevice id=no-such-camera").size(), 1u);

    manager->setPlaybackDevice("spk-1");
    EXPECT_TRUE(listener.has("device 2 Built-in Speaker"));
    EXPECT_FALSE(lines({"[MOD=deviceManager]", "[EV=setRecordingDevice]", "[deviceId=mic-2]"}).empty());
}

TEST_F(DeviceManagerTest, VolumesReachTrtcAndTheListeners)
{
    makeManager(0);
    listen();
    manager->setRecordingDeviceVolume(70);
    manager->setPlaybackDeviceVolume(30);
    EXPECT_EQ(manager->getRecordingDeviceVolume(), 70u);
    EXPECT_EQ(manager->getPlaybackDeviceVolume(), 30u);
    EXPECT_EQ(listener.calls(), (std::vector<std::string>{"recordingVolume 70", "playbackVolume 30"}));
    EXPECT_FALSE(lines({"[EV=setPlaybackDevice]", "[volume=70]"}).empty());
    EXPECT_FALSE(lines({"[EV=setPlaybackDeviceVolume]", "[volume=30]"}).empty());
    // Out-of-range volumes reach TRTC clamped.
    manager->setRecordingDeviceVolume(-5);
    // Values are held to 0 to 100: -5 reads back as 0, and 250 below as 100.
    EXPECT_EQ(manager->getRecordingDeviceVolume(), 0u);
    manager->setPlaybackDeviceVolume(250);
    EXPECT_EQ(manager->getPlaybackDeviceVolume(), 100u);
}

TEST_F(DeviceManagerTest, PluggedMicrophoneIsFollowedOnlyWhenConfigured)
{
    for (int follow : {1, 0}) {
        SCOPED_TRACE(follow);
        // No manager exists at this point in either pass, as SetUp makes none and each pass ends
        // by dropping its own.
        rtcsim::control::reset();
        // With the only microphone gone there is no current one, so the one plugged in later has
        // nothing to compete with.
        rtcsim::control::unplugDevice(0, "mic-1");
        // Without this the second pass would still hold the first one's "device 1 Headset
        // Microphone" and fail its check for silence.
        listener.clear();
        makeManager(follow);
        listen();
        EXPECT_TRUE(manager->getCurrentRecordingDevice().deviceId.empty());

        rtcsim::control::plugDevice(0, {"mic-9", "Headset Microphone"});
        ASSERT_TRUE(rycommontest::waitFor([&] {
            return !lines({"[EV=onDeviceChange]", "[TRTCDeviceState=add]", "[deviceId=mic-9]"}).empty();
        }));
        if (follow) {
            // A wait of its own, since the log line seen above does not prove that the listener
            // has been called yet.
            EXPECT_TRUE(rycommontest::waitFor([&] { return listener.has("device 1 Headset Microphone"); }));
            EXPECT_EQ(rtcsim::control::journalLines("setCurrentMicDevice id=mic-9").size(), 1u);
        } else {
            manager.reset(); // a barrier: the event has been handled
            EXPECT_TRUE(listener.calls().empty());
            EXPECT_TRUE(rtcsim::control::journalLines("setCurrentMicDevice").empty());
        }
        // Does nothing after the else branch, where the manager is gone already. In the following
        // pass it ends the manager before its listener is unregistered.
        manager.reset();
        RYL::RyLiveDeviceListenerRegistry::getInstance().unregisterListener(3);
    }
}

// The shared TRTC instance is the manager's too: a lesson's engine that ends
// leaves it in place, and the manager still follows the devices.
TEST_F(DeviceManagerTest, AnEndedEngineLeavesTheManagersInstanceInPlace)
{
    // Leaves no current microphone, so the check at the end can pass only if the manager took up
    // mic-9.
    rtcsim::control::unplugDevice(0, "mic-1");
    makeManager(1);
    listen();
    auto engine = std::make_unique<RYL::RyLiveEngineTRTCImpl>();
    // The manager was built first and holds the shared instance, so the engine's end must not take
    // away the instance or the manager's callback on it.
    engine.reset();

    rtcsim::control::plugDevice(0, {"mic-9", "Headset Microphone"});
    EXPECT_TRUE(rycommontest::waitFor([&] { return listener.has("device 1 Headset Microphone"); }));
    EXPECT_FALSE(manager->getCurrentRecordingDevice().deviceId.empty());
}

// The end an engine asked for comes when the manager lets go, unless a new
// lesson took the instance in between.
TEST_F(DeviceManagerTest, AnAskedEndComesWithTheLastHolderUnlessTakenAgain)
{
    makeManager(1);
    // The engine is built and destroyed within this statement. Its request to end the instance
    // stays open, because the manager still holds it.
    std::make_unique<RYL::RyLiveEngineTRTCImpl>().reset();
    ASSERT_NE(RYL::RyTrtcInstance::peek(), nullptr);
    manager.reset();
    EXPECT_EQ(RYL::RyTrtcInstance::peek(), nullptr);

    makeManager(1);
    // With the manager as holder this only asks for the end; the get() that follows takes the
    // instance again and withdraws the request. That is why dropping the manager leaves the same
    // pointer in place.
    RYL::RyTrtcInstance::destroy();
    trtc::ITRTCCloud *const taken = RYL::RyTrtcInstance::get();
    manager.reset();
    EXPECT_EQ(RYL::RyTrtcInstance::peek(), taken);
    // Nobody holds the instance any more, so this time the end comes at once, and no instance is
    // left for a following test.
    RYL::RyTrtcInstance::destroy();
    EXPECT_EQ(RYL::RyTrtcInstance::peek(), nullptr);
}

TEST_F(DeviceManagerTest, RemovedSpeakerGivesWayToTheFirstListed)
{
    rtcsim::control::plugDevice(1, {"spk-2", "HDMI Speaker"});
    rtcsim::control::plugDevice(1, {"spk-3", "USB Speaker"});
    makeManager(1);
    // Chosen before listen(), so that this choice is not among the recorded calls and the check
    // for an empty list below holds.
    manager->setPlaybackDevice("spk-3");
    listen();

    // Another speaker goes: nothing changes.
    rtcsim::control::unplugDevice(1, "spk-2");
    ASSERT_TRUE(rycommontest::waitFor([&] { return !lines({"[EV=onRemoveDevice Speaker]"}).empty(); }));
    EXPECT_TRUE(listener.calls().empty());

    // This is the current speaker. spk-2 has gone already, so the list holds just spk-1, and that
    // becomes the current one.
    rtcsim::control::unplugDevice(1, "spk-3");
    EXPECT_TRUE(rycommontest::waitFor([&] { return listener.has("device 2 Built-in Speaker"); }));
    EXPECT_EQ(manager->getCurrentPlaybackDevice().deviceId, "spk-1");
    // Cameras are only logged.
    rtcsim::control::plugDevice(2, {"cam-2", "USB Camera"});
    ASSERT_TRUE(rycommontest::waitFor([&] { return !lines({"[TRTCDeviceType=Camera]"}).empty(); }));
    // The one call is the change to the built-in speaker; the camera added none.
    EXPECT_EQ(listener.calls().size(), 1u);
}

TEST_F(DeviceManagerTest, DeviceTestsReportToTheHandler)
{
    makeManager(0);
    DeviceEvents events;
    // The handler is a local, destroyed before TearDown runs. It has to be taken away, or the
    // manager ended, before the test body returns.
    manager->registerDeviceEventHandler(&events);

    manager->setRecordingDeviceVolume(50);
    manager->startRecordingDeviceTest(20);
    EXPECT_TRUE(rycommontest::waitFor([&] { return events.micReady && events.micVolumes >= 3; }));
    EXPECT_EQ(events.lastMicVolume.load(), 30u);
    manager->stopRecordingDeviceTest();

    manager->startVideoDeviceTest(nullptr);
    EXPECT_TRUE(rycommontest::waitFor([&] { return events.cameraReady.load(); }));
    manager->stopVideoDeviceTest();

    // The path names no file, so the test has to report an error code other than 0.
    manager->startPlaybackDeviceTest((logDir.path() + "/missing.wav").c_str());
    EXPECT_TRUE(rycommontest::waitFor([&] { return events.errors.load() != 0; }));
    const std::string wav = logDir.path() + "/test.wav";
    // Four bytes are enough here: the file has to exist, but it need not hold playable sound.
    std::ofstream(wav) << "RIFF";
    manager->startPlaybackDeviceTest(wav.c_str());
    EXPECT_TRUE(rycommontest::waitFor([&] { return events.speakerVolumes >= 1; }));
    manager->stopPlaybackDeviceTest();

    // No event reaches a handler that was taken away.
    manager->registerDeviceEventHandler(nullptr);
    // Read after the handler is gone and before the new test starts, so any later report would
    // show as a difference.
    const int before = events.micVolumes;
    manager->startRecordingDeviceTest(10);
    manager.reset(); // ends the test's reports
    EXPECT_EQ(events.micVolumes.load(), before);
}
