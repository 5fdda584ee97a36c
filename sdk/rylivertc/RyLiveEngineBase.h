#pragma once

#include "rylivertc/RyEngineScheduler.h"
#include "rylivertc/RyLiveCallbackRegistry.h"
#include "rylivertc/RyMediaWatches.h"

#include "rylivertc/IRyLiveEngine.h"

#include "rycommon/RyLogParams.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace RYL {

// What every back end's engine keeps whatever its vendor: the caller's
// handler, the init and join records (the join's room is the "channelId" of
// the log records), roles and profile, the windows of remote users, the
// caller's render and audio callbacks, the publish and play watches and the
// thread of its delayed work. The operations of local capture do nothing
// here; an engine that captures overrides them.
//
// A back end derives its engines from it: it hands vendor frames to
// callbacks().deliverFrame and deliverAudio, arms the watches with
// startPublishWatch and startPlayWatch, tells the watches of first frames
// through watches(), and writes its records with record() and note().
class RyLiveEngineBase : public IRyLiveEngine
{
public:
    ~RyLiveEngineBase() override;

    void enableLocalVideo(bool) override {}
    void enableLocalAudio(bool) override {}
    void setLogConfiguration(RyLiveLogConfig) override {}
    IRyScreenCaptureSourceList *getScreenCaptureSources(const SIZE &, const SIZE &) override { return nullptr; }
    void selectScreenCaptureTarget(const RyScreenCaptureSourceInfo &, const RECT &, RyScreenCaptureProperty) override {}
    void startScreenCapture(HWND) override {}
    void pauseScreenCapture() override {}
    void resumeScreenCapture() override {}
    void stopScreenCapture() override {}
    void setSubVideoEncoderParam(const RyLiveVideoEncoderConfig &) override {}
    void setSubVideoMixVolume(int) override {}
    void startSystemAudioLoopback(const char *) override {}
    void stopSystemAudioLoopback() override {}
    void setSystemAudioLoopbackVolume(int) override {}
    void setWaterMark(const RyLiveWaterMark &) override {}
    void enableSmallVideoStream(bool, const RyLiveVideoEncoderConfig &) override {}
    void setLocalViewMirror(bool) override {}
    void setVideoEncoderMirror(bool) override {}
    int getAudioCaptureVolume() override { return -1; }
    void setAudioCaptureVolume(int) override {}

    int previousRole() const { return m_previousRole; }
    int currentRole() const { return m_currentRole; }
    int profile() const { return m_profile; }
    IRyLiveEngineEventHandler *handler() const { return m_handler.load(); }
    // A copy of the join record kept now.
    RyLiveJoinContext joinRecord() const;

protected:
    // vendor: the back end's "type" word in the log records. reports: the
    // records that the engine notes also go to the report. threadName: the
    // thread of the engine's delayed work (the watch checks); null for an
    // engine without delayed work.
    RyLiveEngineBase(const char *vendor, bool reports, const char *threadName);

    // A log record of the engine: "MOD", "type", "EV" and "channelId".
    RyLogParams record(const char *event) const;
    std::string channelId() const;
    bool reports() const { return m_reports; }
    // Writes the record, after reporting it when the engine reports.
    void note(const RyLogParams &r, int level = 3) const;
    // Reports the record when the engine reports.
    void report(const RyLogParams &r, int level = 3) const;
    // An operation the back end does not support: the record is reported as
    // it is, then written with "stage" = "not support".
    void refuseUnsupported(RyLogParams r) const;

    // A record of the video encoder settings asked for: "width", "height",
    // "frameRate", "bitrate" and "profile" (the engine's).
    RyLogParams encoderRecord(const RyLiveVideoEncoderConfig &config) const;
    // The record of enableSmallVideoStream: the settings and "enable".
    RyLogParams smallStreamRecord(bool enable, const RyLiveVideoEncoderConfig &config) const;
    // An init without application id: logged and reported (level 5); true.
    bool refuseEmptyAppId(const RyLiveInitContext &context) const;

    void setHandler(IRyLiveEngineEventHandler *handler) { m_handler = handler; }
    void setInitRecord(const RyLiveInitContext &context);
    RyLiveInitContext initRecord() const;
    void setJoinRecord(const RyLiveJoinContext &context);
    // A join with a required field empty: logged (level 5) and told to the
    // handler; the stored join record stays.
    void refuseJoin();

    // Roles and profile at construction.
    void setInitialState(int role, int profile);
    // The current role becomes the previous one.
    void changeRole(int role);
    void setProfileValue(int profile) { m_profile = profile; }

    // Windows of the remote users' main and sub (screen) streams.
    void setRemoteView(const std::string &user, HWND window);
    // False when no window was set for the user.
    bool remoteView(const std::string &user, HWND &window) const;
    void eraseRemoteView(const std::string &user);
    void setSubStreamView(const std::string &user, HWND window);
    // Null when no window was set for the user.
    HWND subStreamView(const std::string &user) const;
    void clearViews();

    RyLiveCallbackRegistry &callbacks() { return m_callbacks; }
    RyMediaWatches &watches() { return m_watches; }
    // Restarts the publish watch; its check runs after the publish delay.
    void startPublishWatch();
    // A fresh play watch for the user; its check runs after the play delay.
    void startPlayWatch(const std::string &user);
    // Runs the task on the engine's thread after the delay.
    void runLater(int delayMs, std::function<void()> task);
    // Drops the delayed work still pending, after a task under way. An
    // engine whose delayed work uses its own fields calls it first thing in
    // its destructor.
    void endDelayedWork();
    // The same at a release: the session's checks and requests end, and the
    // next session's run as before.
    void dropDelayedWork();

private:
    const char *const m_vendor;
    const bool m_reports;
    std::atomic<IRyLiveEngineEventHandler *> m_handler{nullptr};
    mutable std::mutex m_recordLock; // the records and the windows
    RyLiveInitContext m_init;
    RyLiveJoinContext m_join;
    std::map<std::string, HWND> m_remoteViews;
    std::map<std::string, HWND> m_subStreamViews;
    std::atomic<int> m_previousRole{2};
    std::atomic<int> m_currentRole{2};
    std::atomic<int> m_profile{1};
    RyLiveCallbackRegistry m_callbacks;
    RyMediaWatches m_watches;
    // Last: destroyed first, so that no delayed task outlives the fields.
    std::unique_ptr<RyEngineScheduler> m_scheduler;
};

} // namespace RYL
