#pragma once

#include "rtcsim/RtcSimExport.h"
#include "rtcsim/RtcSimTypes.h"

#include <memory>
#include <string>

namespace rtcsim {

class EndpointCore;

// A local member of the simulated world: one cloud, connection or call of a
// vendor layer. Events reach the event sink in order on the endpoint's own
// named thread, frames and audio on its media thread; never inside a call of
// this class and never under a lock of the core. Replacing or clearing a
// sink waits until a call of the old sink under way has returned, unless it
// is made from inside that call. Destroying the endpoint leaves its room and
// is such a barrier for all three sinks.
class RTCSIM_API Endpoint
{
public:
    // `name` names the endpoint in the journal and its threads.
    explicit Endpoint(const std::string &name);
    ~Endpoint();
    Endpoint(const Endpoint &) = delete;
    Endpoint &operator=(const Endpoint &) = delete;

    const std::string &name() const;

    void setEventSink(EventSink sink);
    void setVideoSink(VideoSink sink);
    void setAudioSink(AudioSink sink);
    // Runs on every frame of this endpoint's camera (preview and what the
    // room receives) before delivery, on the media thread of the receiving
    // endpoint; replacing or clearing it is a barrier like the sinks'.
    void setCaptureFilter(CaptureFilter filter);
    // Wait until a call of the event, video or audio sink under way returns
    // (at once when called from inside it).
    void eventBarrier();
    void videoBarrier();
    void audioBarrier();

    // Enters the room (app, room) as user; the result comes as EnterRoom.
    // scene 0 announces every member, scene 1 only publishers (a room takes
    // the scene of the member that opens it).
    void enter(const std::string &app, const std::string &room, const std::string &user, bool anchor, int scene);
    void exit();
    void switchRole(bool anchor);
    bool inRoom() const;

    // Local capture. While the camera runs, its preview frames reach the
    // video sink under user "".
    void setVideoEncoder(uint32_t width, uint32_t height, int fps);
    void startCamera();
    void stopCamera();
    void startMicrophone();
    void stopMicrophone();
    void muteVideo(bool mute);
    void muteAudio(bool mute);
    void startShare(uint32_t width, uint32_t height, int fps);
    void pauseShare(bool paused);
    void stopShare();
    void setCaptureVolume(int volume);
    int captureVolume() const;

    // Receiving: frames of (user, stream) are made only while subscribed;
    // the small stream is the camera at half its size.
    void subscribe(const std::string &user, int streamType, bool on);
    void unsubscribeAll();

    // Hands an event to this endpoint's sink on its event thread (results
    // and faults that a vendor layer decides itself).
    void deliver(const Event &event);

    // Writes one line "<name> <text>" into the call journal.
    void journal(const std::string &text) const;
    Counters counters() const;

private:
    std::shared_ptr<EndpointCore> d;
};

} // namespace rtcsim
