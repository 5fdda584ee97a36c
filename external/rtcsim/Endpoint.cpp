/*
 * Gives callers one simulated client, backed by a shared EndpointCore. Room, device and
 * subscription changes go through the World as small functions applied to the core, while sinks,
 * the capture filter and the volume go straight to the core. The core is started before the World
 * learns of it and is removed from the World before it is stopped, so the World's list does not
 * keep a stopped core.
 */
#include "rtcsim/RtcSimEndpoint.h"

#include "rtcsim/EndpointCore.h"
#include "rtcsim/World.h"

namespace rtcsim {

// start() is a separate step because the core's threads take shared_from_this(), which needs the
// finished shared_ptr.
Endpoint::Endpoint(const std::string &name)
    : d(std::make_shared<EndpointCore>(name))
{
    d->start();
    World::instance().addEndpoint(d);
}

Endpoint::~Endpoint()
{
    World::instance().removeEndpoint(d);
    d->stop();
}

const std::string &Endpoint::name() const
{
    return d->name;
}

void Endpoint::setEventSink(EventSink sink)
{
    d->eventGate.set(std::move(sink));
}

void Endpoint::setVideoSink(VideoSink sink)
{
    d->videoGate.set(std::move(sink));
}

// The media loop makes audio only while a sink is set; the wake-up lets it see a new one without
// waiting out its 50 ms.
void Endpoint::setAudioSink(AudioSink sink)
{
    d->audioGate.set(std::move(sink));
    d->wakeMedia();
}

void Endpoint::setCaptureFilter(CaptureFilter filter)
{
    d->setCaptureFilter(std::move(filter));
}

void Endpoint::eventBarrier()
{
    d->eventGate.barrier();
}

void Endpoint::videoBarrier()
{
    d->videoGate.barrier();
}

void Endpoint::audioBarrier()
{
    d->audioGate.barrier();
}

void Endpoint::enter(const std::string &app, const std::string &room, const std::string &user, bool anchor, int scene)
{
    World::instance().enter(*d, app, room, user, anchor, scene);
}

void Endpoint::exit()
{
    World::instance().exit(*d);
}

// The event is posted on each call, even when the role stays the same.
void Endpoint::switchRole(bool anchor)
{
    World::instance().change(*d, [anchor](EndpointCore &ep) {
        ep.anchor = anchor;
        ep.post(Event{EventKind::SwitchRole, std::string(), 0, 0, 0, std::string()});
    });
}

// The function writes to a local variable by reference, so this relies on change() having run it
// before returning.
bool Endpoint::inRoom() const
{
    bool in = false;
    World::instance().change(*d, [&in](EndpointCore &ep) { in = ep.inRoom; });
    return in;
}

// A rate of zero or less becomes 15.
void Endpoint::setVideoEncoder(uint32_t width, uint32_t height, int fps)
{
    World::instance().change(*d, [=](EndpointCore &ep) {
        ep.encWidth = width;
        ep.encHeight = height;
        ep.encFps = fps > 0 ? fps : 15;
    });
}

void Endpoint::startCamera()
{
    World::instance().change(*d, [](EndpointCore &ep) { ep.cameraOn = true; });
}

void Endpoint::stopCamera()
{
    World::instance().change(*d, [](EndpointCore &ep) { ep.cameraOn = false; });
}

void Endpoint::startMicrophone()
{
    World::instance().change(*d, [](EndpointCore &ep) { ep.micOn = true; });
}

void Endpoint::stopMicrophone()
{
    World::instance().change(*d, [](EndpointCore &ep) { ep.micOn = false; });
}

void Endpoint::muteVideo(bool mute)
{
    World::instance().change(*d, [mute](EndpointCore &ep) { ep.videoMuted = mute; });
}

void Endpoint::muteAudio(bool mute)
{
    World::instance().change(*d, [mute](EndpointCore &ep) { ep.audioMuted = mute; });
}

// Starting again while sharing updates size and rate and ends a pause, but posts no second started
// event.
void Endpoint::startShare(uint32_t width, uint32_t height, int fps)
{
    World::instance().change(*d, [=](EndpointCore &ep) {
        const bool started = !ep.sharing;
        ep.sharing = true;
        ep.sharePaused = false;
        ep.shareWidth = width;
        ep.shareHeight = height;
        ep.shareFps = fps > 0 ? fps : 10;
        if (started)
            ep.post(Event{EventKind::ScreenCaptureStarted, std::string(), 0, 0, 0, std::string()});
    });
}

// With no share running the flag stays false, whatever is asked.
void Endpoint::pauseShare(bool paused)
{
    World::instance().change(*d, [paused](EndpointCore &ep) { ep.sharePaused = ep.sharing && paused; });
}

// The sharing flag is tested before it is cleared, so stopping twice posts one event.
void Endpoint::stopShare()
{
    World::instance().change(*d, [](EndpointCore &ep) {
        if (ep.sharing)
            ep.post(Event{EventKind::ScreenCaptureStopped, std::string(), 0, 0, 0, std::string()});
        ep.sharing = false;
        ep.sharePaused = false;
        ep.sentFirstSub = false;
    });
}

// Clamps to 0 to 100, so 130 becomes 100 and -5 becomes 0. The media thread reads the value for
// each audio frame, so a change is heard from the next frame made.
void Endpoint::setCaptureVolume(int volume)
{
    d->volume = volume < 0 ? 0 : volume > 100 ? 100 : volume;
}

int Endpoint::captureVolume() const
{
    return d->volume;
}

// Types other than sub and small count as main. Turning on only records the pair in wanted and
// starts no stream here; turning off also ends the stream at once.
void Endpoint::subscribe(const std::string &user, int streamType, bool on)
{
    World::instance().change(*d, [&](EndpointCore &ep) {
        const int stream = streamType == kSubStream || streamType == kSmallStream ? streamType : kMainStream;
        const auto key = std::make_pair(user, stream);
        if (on) {
            ep.wanted.insert(key);
        } else {
            ep.wanted.erase(key);
            ep.setStream(key.first, key.second, false, std::string(), 0, 0, 0);
        }
    });
}

// wanted is cleared last because its entries name the streams to end.
void Endpoint::unsubscribeAll()
{
    World::instance().change(*d, [](EndpointCore &ep) {
        for (const auto &key : ep.wanted)
            ep.setStream(key.first, key.second, false, std::string(), 0, 0, 0);
        ep.wanted.clear();
    });
}

// Queued for the event thread, so the sink does not run on the caller's thread; after the core
// stops, the event is dropped.
void Endpoint::deliver(const Event &event)
{
    d->post(event);
}

void Endpoint::journal(const std::string &text) const
{
    World::instance().journal(d->name + " " + text);
}

Counters Endpoint::counters() const
{
    return d->counters();
}

} // namespace rtcsim
