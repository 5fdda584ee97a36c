/*
 * Keeps the rooms, members, screen sources and devices that simulated endpoints share, and turns
 * changes in them into events and media streams. A member is either a local endpoint, whose own
 * flags are read live, or a scripted one described by fields in the room. Public calls change
 * state under m_lock and then refresh the room; refreshLocal compares what each endpoint was last
 * told with what is now published, posts the differences and switches its streams. The private
 * helpers take no lock and rely on the caller holding it. The journal has a separate lock, so it
 * can be written and waited on independently of room changes.
 */
#include "rtcsim/World.h"

#include "rtcsim/ControlServer.h"

#include <algorithm>
#include <chrono>

namespace rtcsim {

World &World::instance()
{
    static World *world = new World(); // lives until the process ends
    // The comma expression turns the server start into an initialiser, so it runs once, on the
    // first call, after the world has been constructed.
    static const bool controlled = (ControlServer::startFromEnvironment(), true);
    (void)controlled;
    return *world;
}

World::World()
{
    defaultSources();
    defaultDevices();
}

// Takes no lock: the constructor calls it before the object is shared, and reset calls it with
// m_lock held. The thumbnails themselves are made by storeSources.
void World::defaultSources()
{
    m_sources.clear();
    const struct
    {
        int type;
        intptr_t id;
        const char *name;
    } entries[] = {{1, 1, "Screen 1"}, {0, 0x1001, "Lesson notes"}};
    for (const auto &e : entries) {
        ScreenSource s;
        s.type = e.type;
        s.id = e.id;
        s.name = e.name;
        s.thumbWidth = 160;
        s.thumbHeight = 90;
        s.thumbLength = s.thumbWidth * s.thumbHeight * 4;
        m_sources.push_back(s);
    }
    storeSources(std::vector<ScreenSource>(m_sources));
}

void World::defaultDevices()
{
    // The index is the device kind used throughout: 0 microphone, 1 speaker, 2 camera. The first
    // device of each list becomes the current one.
    m_devices[0] = {{"mic-1", "Built-in Microphone"}};
    m_devices[1] = {{"spk-1", "Built-in Speaker"}};
    m_devices[2] = {{"cam-1", "Built-in Camera"}};
    for (int kind = 0; kind < 3; ++kind) {
        m_currentDevice[kind] = m_devices[kind].front().id;
        m_deviceVolume[kind] = 100;
    }
}

void World::addEndpoint(const std::shared_ptr<EndpointCore> &endpoint)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // The list holds weak pointers and so does not keep endpoints alive. Expired entries are
    // dropped here so that it does not grow as endpoints come and go.
    m_endpoints.erase(std::remove_if(m_endpoints.begin(), m_endpoints.end(),
                                     [](const std::weak_ptr<EndpointCore> &w) { return w.expired(); }),
                      m_endpoints.end());
    m_endpoints.push_back(endpoint);
}

void World::removeEndpoint(const std::shared_ptr<EndpointCore> &endpoint)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // The endpoint leaves without an ExitRoom event for itself, while the others in the room are
    // still told that the user has left.
    if (endpoint->inRoom)
        leaveRoom(*endpoint, 0, false);
    m_endpoints.erase(std::remove_if(m_endpoints.begin(), m_endpoints.end(),
                                     [&](const std::weak_ptr<EndpointCore> &w) {
                                         auto p = w.lock();
                                         return !p || p == endpoint;
                                     }),
                      m_endpoints.end());
}

World::Room *World::findRoom(const std::string &app, const std::string &room)
{
    // Uses find rather than operator[], so that asking about an unknown room does not create an
    // empty one.
    auto it = m_rooms.find(RoomKey(app, room));
    return it == m_rooms.end() ? nullptr : &it->second;
}

World::Member *World::findMember(const std::string &app, const std::string &room, const std::string &user)
{
    Room *r = findRoom(app, room);
    if (!r)
        return nullptr;
    auto it = r->members.find(user);
    return it == r->members.end() ? nullptr : &it->second;
}

MemberView World::published(const Member &m) const
{
    // This is what the other members see. A stream counts only when its owner is an anchor, has it
    // on and has not muted or paused it, so muting looks the same to others as switching off.
    MemberView v;
    if (m.ep) {
        const EndpointCore &ep = *m.ep;
        v.video = ep.anchor && ep.cameraOn && !ep.videoMuted;
        v.audio = ep.anchor && ep.micOn && !ep.audioMuted;
        v.sub = ep.anchor && ep.sharing && !ep.sharePaused;
    } else {
        v.video = m.anchor && m.video && !m.videoMuted;
        v.audio = m.anchor && m.audio && !m.audioMuted;
        v.sub = m.anchor && m.sub;
    }
    return v;
}

std::vector<std::string> World::publishingRooms(const std::string &user) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<std::string> rooms;
    for (const auto &[key, room] : m_rooms) {
        const auto member = room.members.find(user);
        if (member == room.members.end())
            continue;
        const MemberView view = published(member->second);
        // Sharing a screen alone does not count; the camera or the microphone must be visible to
        // others. The app part of the key is dropped, so equal room names in two apps appear
        // twice.
        if (view.video || view.audio)
            rooms.push_back(key.second);
    }
    return rooms;
}

std::vector<std::string> World::memberRooms(const std::string &user) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<std::string> rooms;
    for (const auto &[key, room] : m_rooms) {
        const auto member = room.members.find(user);
        // Scripted members have no endpoint and are left out.
        if (member != room.members.end() && member->second.ep)
            rooms.push_back(key.second);
    }
    return rooms;
}

bool World::visible(const Room &room, const Member &m) const
{
    // In scene 0 everyone sees everyone. In other scenes a member who is not an anchor stays
    // hidden, so no enter or leave event is posted for them.
    return room.scene == 0 || (m.ep ? m.ep->anchor : m.anchor);
}

void World::enter(EndpointCore &ep, const std::string &app, const std::string &room, const std::string &user,
                  bool anchor, int scene)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // The old room is left before the result is known, so an entry that then fails leaves the
    // endpoint in no room at all.
    if (ep.inRoom)
        leaveRoom(ep, 0, false);
    int result = 120;
    // An injected result serves one entry only and is then removed. A negative one is sent as the
    // answer and the entry stops there; otherwise it replaces the default 120.
    auto injected = m_enterResults.find(user);
    if (injected != m_enterResults.end()) {
        result = injected->second;
        m_enterResults.erase(injected);
    }
    if (result < 0) {
        answerEnter(ep, result);
        return;
    }
    // A user name is held once per room, so the newcomer takes it over. A local holder is put out
    // with reason 2 and told so; a scripted one is just erased.
    if (Member *old = findMember(app, room, user)) {
        if (old->ep)
            leaveRoom(*old->ep, 2, true);
        else if (Room *r = findRoom(app, room))
            r->members.erase(user);
    }
    // The room is looked up only now, because leaveRoom erases a room that becomes empty and an
    // earlier reference would dangle.
    Room &r = m_rooms[RoomKey(app, room)];
    // The first member to enter fixes the scene, and later entries cannot change it. Any scene
    // other than 0 is stored as 1.
    if (r.members.empty())
        r.scene = scene == 0 ? 0 : 1;
    ep.inRoom = true;
    ep.app = app;
    ep.room = room;
    ep.user = user;
    ep.anchor = anchor;
    // Clearing these lets the first-frame events be sent again for each entry.
    ep.sentFirstVideo = ep.sentFirstAudio = ep.sentFirstSub = false;
    Member member;
    member.ep = ep.shared_from_this();
    r.members[user] = member;
    // The answer is queued before the refresh, so the endpoint gets EnterRoom ahead of the events
    // about remote users, unless answers are being held.
    answerEnter(ep, result);
    refreshRoom(r);
}

void World::answerEnter(EndpointCore &ep, int result)
{
    // Once the store of held answers is full, further answers are posted at once even though
    // holding is on.
    if (m_holdEnterAnswers && m_heldEnterAnswers.size() < kMaxEnterResults)
        m_heldEnterAnswers.emplace_back(ep.shared_from_this(), result);
    else
        ep.post(Event{EventKind::EnterRoom, std::string(), result, 0, 0, std::string()});
}

void World::holdEnterAnswers(bool hold)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_holdEnterAnswers = hold;
    if (hold)
        return;
    // Answers go out in the order they were held. The entries do not keep endpoints alive, so one
    // that is gone by now is skipped.
    for (const auto &held : m_heldEnterAnswers)
        if (auto ep = held.first.lock())
            ep->post(Event{EventKind::EnterRoom, std::string(), held.second, 0, 0, std::string()});
    m_heldEnterAnswers.clear();
}

// Held answers are discarded, not sent. The endpoints concerned stay in their rooms but get no
// EnterRoom event for those entries.
void World::dropEnterAnswers()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_holdEnterAnswers = false;
    m_heldEnterAnswers.clear();
}

void World::exit(EndpointCore &ep)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (ep.inRoom)
        leaveRoom(ep, 0, true);
}

void World::leaveRoom(EndpointCore &ep, int reason, bool tellSelf)
{
    const RoomKey key(ep.app, ep.room);
    // With inRoom false and the view emptied, the leaver gets no RemoteUserLeave events for those
    // it leaves behind.
    ep.inRoom = false;
    ep.view.clear();
    ep.deactivateAll();
    auto it = m_rooms.find(key);
    if (it != m_rooms.end()) {
        auto member = it->second.members.find(ep.user);
        // The entry is erased only if it belongs to this very endpoint, since the name may be held
        // by another member.
        if (member != it->second.members.end() && member->second.ep.get() == &ep)
            it->second.members.erase(member);
    }
    if (tellSelf)
        ep.post(Event{EventKind::ExitRoom, std::string(), reason, 0, 0, std::string()});
    if (it != m_rooms.end()) {
        // The remaining members are refreshed first, while the room still exists; an empty room is
        // erased afterwards, so the next one to enter it can choose its scene anew.
        refreshRoom(it->second);
        if (it->second.members.empty())
            m_rooms.erase(it);
    }
    // Leaving does not change the camera and microphone flags, so the local preview is set up
    // again from them after deactivateAll.
    updatePreview(ep);
}

void World::refreshRoom(Room &room)
{
    for (auto &entry : room.members)
        if (entry.second.ep)
            refreshLocal(*entry.second.ep, &room);
}

// Takes no lock, so the caller must hold the world's lock. Inside a room everybody is refreshed,
// because a changed flag alters what the others see as well.
void World::refreshEndpoint(EndpointCore &ep)
{
    Room *room = ep.inRoom ? findRoom(ep.app, ep.room) : nullptr;
    if (room)
        refreshRoom(*room);
    else
        refreshLocal(ep, nullptr);
}

void World::updatePreview(EndpointCore &ep)
{
    // The empty user name is the key for the endpoint's own camera. The preview follows cameraOn
    // alone, so it runs outside a room, while muted and for those who are not anchors.
    ep.setStream(std::string(), kMainStream, ep.cameraOn, ep.user.empty() ? ep.name : ep.user, ep.encWidth,
                 ep.encHeight, ep.encFps, ep.shared_from_this());
    ep.setMicrophone(ep.micOn);
}

void World::refreshLocal(EndpointCore &ep, Room *room)
{
    // Works out what the endpoint should see now. With no room this stays empty, so everything in
    // the old view is reported as gone.
    std::map<std::string, MemberView> desired;
    std::map<std::string, const Member *> members;
    if (room && ep.inRoom) {
        for (const auto &entry : room->members) {
            if (entry.first == ep.user || !visible(*room, entry.second))
                continue;
            desired[entry.first] = published(entry.second);
            // Pointers into the room's member map are enough here, because the lock is held and
            // nothing below adds or removes members.
            members[entry.first] = &entry.second;
        }
    }
    auto post = [&ep](EventKind kind, const std::string &user, int a) {
        ep.post(Event{kind, user, a, 0, 0, std::string()});
    };
    // For users who are gone, the streams that were on are reported off first and RemoteUserLeave
    // comes last, so the user is still known when those events are handled.
    for (auto it = ep.view.begin(); it != ep.view.end();) {
        if (desired.count(it->first)) {
            ++it;
            continue;
        }
        if (it->second.video)
            post(EventKind::VideoAvailable, it->first, 0);
        if (it->second.sub)
            post(EventKind::SubStreamAvailable, it->first, 0);
        if (it->second.audio)
            post(EventKind::AudioAvailable, it->first, 0);
        post(EventKind::RemoteUserLeave, it->first, 0);
        it = ep.view.erase(it);
    }
    for (const auto &entry : desired) {
        auto known = ep.view.find(entry.first);
        // A newcomer is compared with an all-false view, so only what is on is reported. Someone
        // with just the camera on causes RemoteUserEnter and then VideoAvailable with 1.
        MemberView before;
        if (known == ep.view.end())
            post(EventKind::RemoteUserEnter, entry.first, 0);
        else
            before = known->second;
        if (before.video != entry.second.video)
            post(EventKind::VideoAvailable, entry.first, entry.second.video ? 1 : 0);
        if (before.sub != entry.second.sub)
            post(EventKind::SubStreamAvailable, entry.first, entry.second.sub ? 1 : 0);
        if (before.audio != entry.second.audio)
            post(EventKind::AudioAvailable, entry.first, entry.second.audio ? 1 : 0);
        // Storing the new state makes a repeated refresh without changes post nothing.
        ep.view[entry.first] = entry.second;
    }
    // Wishes for streams outlast the streams themselves: one for an absent or muted user stays in
    // the set, and the stream starts on the refresh that finds it published.
    for (const auto &want : ep.wanted) {
        auto d = desired.find(want.first);
        const bool on = d != desired.end() && (want.second == kSubStream ? d->second.sub : d->second.video);
        if (!on) {
            ep.setStream(want.first, want.second, false, std::string(), 0, 0, 0);
            continue;
        }
        const Member &m = *members[want.first];
        uint32_t w, h;
        int fps;
        if (want.second == kSubStream) {
            w = m.ep ? m.ep->shareWidth : m.shareWidth;
            h = m.ep ? m.ep->shareHeight : m.shareHeight;
            fps = m.ep ? m.ep->shareFps : m.shareFps;
        } else {
            w = m.ep ? m.ep->encWidth : m.width;
            h = m.ep ? m.ep->encHeight : m.height;
            fps = m.ep ? m.ep->encFps : m.fps;
            // The small stream: the camera at half its size.
            if (want.second == kSmallStream) {
                // For example 640 x 360 becomes 320 x 180. The lower bound of 2 keeps tiny sizes
                // from halving to 1 or 0.
                w = std::max<uint32_t>(2, w / 2);
                h = std::max<uint32_t>(2, h / 2);
            }
        }
        // The source makes the sender's capture filter run on camera frames. A shared screen
        // passes none, and a scripted member has no endpoint to pass.
        ep.setStream(want.first, want.second, true, want.first, w, h, fps, want.second == kSubStream ? nullptr : m.ep);
    }
    if (ep.inRoom && ep.anchor) {
        if (ep.cameraOn && !ep.videoMuted && !ep.sentFirstVideo) {
            ep.sentFirstVideo = true;
            post(EventKind::SendFirstLocalVideo, std::string(), kMainStream);
        }
        if (ep.sharing && !ep.sentFirstSub) {
            ep.sentFirstSub = true;
            post(EventKind::SendFirstLocalVideo, std::string(), kSubStream);
        }
        if (ep.micOn && !ep.audioMuted && !ep.sentFirstAudio) {
            ep.sentFirstAudio = true;
            post(EventKind::SendFirstLocalAudio, std::string(), 0);
        }
    }
    updatePreview(ep);
}

bool World::scriptJoin(const std::string &app, const std::string &room, const std::string &user, bool anchor)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const RoomKey key(app, room);
    const auto found = m_rooms.find(key);
    // Both limits are checked before operator[] below can create anything, so a refused join
    // leaves no trace. The member limit does not apply to a user who is already in the room.
    if (found == m_rooms.end()
            ? m_rooms.size() >= kMaxRooms
            : found->second.members.count(user) == 0 && found->second.members.size() >= kMaxMembersPerRoom)
        return false;
    Room &r = m_rooms[key];
    Member &m = r.members[user];
    if (m.ep)
        return true; // a local endpoint holds that user
    // Joining again as a scripted user only updates the role; the published streams stay as they
    // were.
    m.anchor = anchor;
    refreshRoom(r);
    return true;
}

void World::scriptPublish(const std::string &app, const std::string &room, const std::string &user, bool video,
                          bool audio, uint32_t width, uint32_t height, int fps)
{
    std::lock_guard<std::mutex> lock(m_lock);
    Member *m = findMember(app, room, user);
    // A local endpoint publishes through its own flags, so a script cannot change it. The same
    // rule holds for muting, sharing and leaving below.
    if (!m || m->ep)
        return;
    m->video = video;
    m->audio = audio;
    m->width = width;
    m->height = height;
    m->fps = fps;
    // The room cannot be null here: the member was just found in it, and the lock has been held
    // since.
    refreshRoom(*findRoom(app, room));
}

void World::scriptMute(const std::string &app, const std::string &room, const std::string &user, bool video, bool muted)
{
    std::lock_guard<std::mutex> lock(m_lock);
    Member *m = findMember(app, room, user);
    if (!m || m->ep)
        return;
    (video ? m->videoMuted : m->audioMuted) = muted;
    // The video and audio flags are left alone, so lifting the mute brings back whatever was
    // published before.
    refreshRoom(*findRoom(app, room));
}

void World::scriptShare(const std::string &app, const std::string &room, const std::string &user, bool on,
                        uint32_t width, uint32_t height, int fps)
{
    std::lock_guard<std::mutex> lock(m_lock);
    Member *m = findMember(app, room, user);
    if (!m || m->ep)
        return;
    m->sub = on;
    m->shareWidth = width;
    m->shareHeight = height;
    m->shareFps = fps;
    refreshRoom(*findRoom(app, room));
}

void World::scriptLeave(const std::string &app, const std::string &room, const std::string &user)
{
    std::lock_guard<std::mutex> lock(m_lock);
    Room *r = findRoom(app, room);
    if (!r)
        return;
    auto it = r->members.find(user);
    if (it == r->members.end() || it->second.ep)
        return;
    // The member is erased before the refresh, so the others find the name missing and post the
    // leave events.
    r->members.erase(it);
    refreshRoom(*r);
    if (r->members.empty())
        m_rooms.erase(RoomKey(app, room));
}

bool World::setEnterResult(const std::string &user, int result)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // The limit blocks new names only; a result already waiting for a user can still be replaced.
    if (m_enterResults.count(user) == 0 && m_enterResults.size() >= kMaxEnterResults)
        return false;
    m_enterResults[user] = result;
    return true;
}

void World::inject(const std::string &user, const Event &event)
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (const auto &weak : m_endpoints)
        if (auto ep = weak.lock())
            if (user.empty() || ep->user == user)
                ep->post(event);
}

void World::reset()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (const auto &weak : m_endpoints) {
            auto ep = weak.lock();
            if (!ep)
                continue;
            // State is cleared directly rather than through leaveRoom, so no exit or leave events
            // are posted. With the flags off, updatePreview then switches preview and microphone
            // off.
            ep->inRoom = false;
            ep->anchor = false;
            ep->view.clear();
            ep->wanted.clear();
            ep->cameraOn = ep->micOn = ep->sharing = ep->sharePaused = false;
            ep->videoMuted = ep->audioMuted = false;
            ep->deactivateAll();
            updatePreview(*ep);
        }
        m_rooms.clear();
        m_enterResults.clear();
        m_holdEnterAnswers = false;
        m_heldEnterAnswers.clear();
        defaultSources();
        defaultDevices();
    }
    // The journal has its own lock and is cleared after m_lock is released, so the two are not
    // held together here.
    clearJournal();
    m_counts.clear();
    m_overwrite = false;
}

void World::journal(const std::string &line)
{
    {
        std::lock_guard<std::mutex> lock(m_journalLock);
        // At 100000 lines the oldest 50000 go in one step, so the cost of shifting the vector is
        // not paid on each new line. Counts taken by waitJournal can therefore drop.
        if (m_journal.size() >= 100000)
            m_journal.erase(m_journal.begin(), m_journal.begin() + 50000);
        m_journal.push_back({line, std::chrono::steady_clock::now()});
    }
    m_journalWake.notify_all();
}

std::vector<std::string> World::journalLines(const std::string &part)
{
    std::lock_guard<std::mutex> lock(m_journalLock);
    std::vector<std::string> lines;
    // An empty part is found in every line and so returns the whole journal.
    for (const auto &line : m_journal)
        if (line.text.find(part) != std::string::npos)
            lines.push_back(line.text);
    return lines;
}

std::vector<std::chrono::steady_clock::time_point> World::journalTimes(const std::string &part)
{
    std::lock_guard<std::mutex> lock(m_journalLock);
    std::vector<std::chrono::steady_clock::time_point> times;
    // Same filter and order as journalLines, so the entries of both match by index as long as the
    // journal did not change between the calls.
    for (const auto &line : m_journal)
        if (line.text.find(part) != std::string::npos)
            times.push_back(line.at);
    return times;
}

void World::clearJournal()
{
    std::lock_guard<std::mutex> lock(m_journalLock);
    m_journal.clear();
}

bool World::waitJournal(const std::string &part, size_t count, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_journalLock);
    // Lines already present count too, so the wait ends at once if there are enough; clear the
    // journal first to wait for new ones only. The result is false when the time runs out.
    return m_journalWake.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        size_t n = 0;
        for (const auto &line : m_journal)
            if (line.text.find(part) != std::string::npos)
                ++n;
        return n >= count;
    });
}

Counters World::counters() const
{
    return m_counts.snapshot();
}

std::vector<ScreenSource> World::screenSources()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_sources;
}

void World::setScreenSources(const std::vector<ScreenSource> &sources)
{
    std::lock_guard<std::mutex> lock(m_lock);
    storeSources(sources);
}

void World::storeSources(const std::vector<ScreenSource> &sources)
{
    // Thumbnails are painted by the core and kept: pointers handed out
    // earlier stay valid for the life of the process.
    std::vector<ScreenSource> copy = sources;
    for (auto &s : copy) {
        // A size of zero falls back to 160 x 90, which at 4 bytes per pixel makes 57600 bytes.
        s.thumbWidth = s.thumbWidth ? s.thumbWidth : 160;
        s.thumbHeight = s.thumbHeight ? s.thumbHeight : 90;
        s.thumbLength = s.thumbWidth * s.thumbHeight * 4;
        // Every byte gets one value between 0x40 and 0xBF, taken from the low seven bits of the
        // id: 0x1001 gives 0x41. Each call adds buffers and none are removed, which is what keeps
        // earlier pointers usable.
        m_thumbs.emplace_back(s.thumbLength, static_cast<uint8_t>(0x40 + (s.id & 0x7f)));
        s.thumb = m_thumbs.back().data();
    }
    m_sources = copy;
}

std::vector<Device> World::devices(int kind)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return kind >= 0 && kind < 3 ? m_devices[kind] : std::vector<Device>();
}

void World::plugDevice(int kind, const Device &device)
{
    if (kind < 0 || kind > 2)
        return;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_devices[kind].push_back(device);
        // The current device is empty only when the list had run out, so a device plugged in later
        // does not displace the one in use.
        if (m_currentDevice[kind].empty())
            m_currentDevice[kind] = device.id;
    }
    // inject takes m_lock itself, and a std::mutex cannot be locked twice by one thread, so the
    // block above has to end first.
    inject(std::string(), Event{EventKind::DeviceChange, std::string(), kind, 0, 0, device.id});
}

void World::unplugDevice(int kind, const std::string &id)
{
    if (kind < 0 || kind > 2)
        return;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto &list = m_devices[kind];
        list.erase(std::remove_if(list.begin(), list.end(), [&](const Device &d) { return d.id == id; }), list.end());
        // If the current device is removed, the first one left takes over, or none if the list is
        // empty.
        if (m_currentDevice[kind] == id)
            m_currentDevice[kind] = list.empty() ? std::string() : list.front().id;
    }
    // The 1 marks a removal, where plugDevice sends 0. The event goes out even if no device had
    // this id.
    inject(std::string(), Event{EventKind::DeviceChange, std::string(), kind, 1, 0, id});
}

} // namespace rtcsim

namespace rtcsim {

std::string World::currentDevice(int kind)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return kind >= 0 && kind < 3 ? m_currentDevice[kind] : std::string();
}

bool World::setCurrentDevice(int kind, const std::string &id)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (kind < 0 || kind > 2)
        return false;
    // Only a device that is plugged in can be chosen; for an unknown id the current choice stays
    // and the result is false.
    for (const Device &d : m_devices[kind]) {
        if (d.id == id) {
            m_currentDevice[kind] = id;
            return true;
        }
    }
    return false;
}

int World::deviceVolume(int kind)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return kind >= 0 && kind < 3 ? m_deviceVolume[kind] : 0;
}

void World::setDeviceVolume(int kind, int volume)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // An unknown kind is ignored, and the volume is clamped to 0 to 100, so 130 is stored as 100.
    if (kind >= 0 && kind < 3)
        m_deviceVolume[kind] = volume < 0 ? 0 : volume > 100 ? 100 : volume;
}

} // namespace rtcsim
