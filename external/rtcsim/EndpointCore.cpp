/*
 * Runs one endpoint on two threads: one hands queued events to the event gate, the other paints
 * video frames and makes audio tones when they fall due. post() fills the queue under m_queueLock;
 * setStream() and setMicrophone() change the media schedule under m_mediaLock; each wakes the
 * thread concerned. Neither lock is held while sinks or filters run, so these can call back into
 * the endpoint. The threads hold shared pointers to the core, which stays alive until both loops
 * have ended.
 */
#include "rtcsim/EndpointCore.h"

#include "rtcsim/World.h"

#include <algorithm>
#include <cstring>
#include <pthread.h>

namespace rtcsim {

namespace {

// Linux takes at most 15 characters and refuses longer names. The prefix uses 10, so "camera1"
// shows as "rtcsim-ev-camer".
void nameThread(const std::string &prefix, const std::string &name)
{
    const std::string full = (prefix + name).substr(0, 15);
    pthread_setname_np(pthread_self(), full.c_str());
}

} // namespace

EndpointCore::EndpointCore(std::string endpointName)
    : name(std::move(endpointName))
    , m_audio(ToneMaker::kSamples)
{
}

// The last reference may be dropped by one of these threads, which cannot join itself. Detaching
// is needed because destroying a joinable std::thread ends the process.
EndpointCore::~EndpointCore()
{
    if (m_eventThread.joinable())
        m_eventThread.detach();
    if (m_mediaThread.joinable())
        m_mediaThread.detach();
}

void EndpointCore::start()
{
    auto self = shared_from_this();
    m_eventThread = std::thread([self] { self->eventLoop(); });
    m_mediaThread = std::thread([self] { self->mediaLoop(); });
}

void EndpointCore::stop()
{
    {
        // Each loop tests m_stopping under its own lock. Holding both here means neither can miss
        // the change between its test and its wait.
        std::lock_guard<std::mutex> a(m_queueLock);
        std::lock_guard<std::mutex> b(m_mediaLock);
        m_stopping = true;
    }
    m_queueWake.notify_all();
    m_mediaWake.notify_all();
    eventGate.set(nullptr);
    videoGate.set(nullptr);
    audioGate.set(nullptr);
    for (std::thread *t : {&m_eventThread, &m_mediaThread}) {
        if (!t->joinable())
            continue;
        // A sink may lead here from one of these threads, and a thread cannot join itself. Its
        // shared pointer keeps the core alive until the loop returns.
        if (t->get_id() == std::this_thread::get_id())
            t->detach();
        else
            t->join();
    }
}

void EndpointCore::post(Event event)
{
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        if (m_stopping)
            return;
        m_queue.push_back(std::move(event));
    }
    m_queueWake.notify_one();
}

void EndpointCore::eventLoop()
{
    nameThread("rtcsim-ev-", name);
    std::unique_lock<std::mutex> lock(m_queueLock);
    for (;;) {
        m_queueWake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        // Stopping wins over waiting events: those still queued are not delivered.
        if (m_stopping)
            return;
        Event event = std::move(m_queue.front());
        m_queue.pop_front();
        // Unlocked so that the sink may call post(). Only this thread takes events out, so their
        // order holds.
        lock.unlock();
        eventGate.call(event);
        lock.lock();
    }
}

// Starts, updates or ends the stream for a user and type. An update keeps the stream's clock and
// frame counter; ending erases the entry, so a later start begins with a fresh one.
void EndpointCore::setStream(const std::string &user, int streamType, bool active, const std::string &label,
                             uint32_t width, uint32_t height, int fps, const std::shared_ptr<EndpointCore> &source)
{
    {
        std::lock_guard<std::mutex> lock(m_mediaLock);
        const auto key = std::make_pair(user, streamType);
        auto it = m_streams.find(key);
        if (!active) {
            if (it != m_streams.end())
                m_streams.erase(it);
            return;
        }
        Stream &s = m_streams[key];
        const bool resized = s.width != width || s.height != height || s.label != label;
        if (!s.active) {
            // The first frame is due at once, and first makes runVideo() post FirstVideoFrame once
            // for this start.
            s.started = Clock::now();
            s.nextDue = s.started;
            s.first = true;
        }
        s.active = true;
        s.fps = fps > 0 ? fps : 15;
        s.label = label;
        s.source = source;
        // Clears the lowest bit, so 641x361 becomes 640x360.
        s.width = width & ~1u;
        s.height = height & ~1u;
        // A new buffer is made instead of resizing the old one, because a job already taken may
        // still be painting the old one without the lock. Its first frame must then be painted
        // whole.
        if (resized || !s.buffer) {
            s.buffer = std::make_shared<std::vector<uint8_t>>(FramePainter::frameLength(s.width, s.height));
            s.painted = false;
        }
    }
    m_mediaWake.notify_all();
}

// Streams stored without a user name are kept; the others are erased.
void EndpointCore::deactivateAll()
{
    std::lock_guard<std::mutex> lock(m_mediaLock);
    for (auto it = m_streams.begin(); it != m_streams.end();) {
        if (it->first.first.empty())
            ++it;
        else
            it = m_streams.erase(it);
    }
}

void EndpointCore::setMicrophone(bool on)
{
    {
        std::lock_guard<std::mutex> lock(m_mediaLock);
        // The audio clock restarts only when going from off to on, so a repeated "on" does not
        // disturb the timestamps.
        if (on && !m_micOn) {
            m_micStarted = Clock::now();
            m_nextAudio = m_micStarted;
        }
        m_micOn = on;
    }
    m_mediaWake.notify_all();
}

// Notifies without taking the lock, so the loop can miss it between its test and its wait; the
// loop's 50 ms limit covers that.
void EndpointCore::wakeMedia()
{
    m_mediaWake.notify_all();
}

// Each round finds the earliest due time, waits for it, gathers the due work as jobs under the
// lock, then runs them unlocked.
void EndpointCore::mediaLoop()
{
    nameThread("rtcsim-md-", name);
    World &world = World::instance();
    const auto audioPeriod = std::chrono::milliseconds(20);
    std::unique_lock<std::mutex> lock(m_mediaLock);
    std::vector<Job> jobs;
    while (!m_stopping) {
        const auto now = Clock::now();
        auto due = Clock::time_point::max();
        for (auto &entry : m_streams)
            due = std::min(due, entry.second.nextDue);
        const bool audio = m_micOn && audioGate.has();
        if (audio)
            due = std::min(due, m_nextAudio);
        if (due == Clock::time_point::max()) {
            // Nothing to make: look again now and then, since a sink can
            // appear without a wake-up.
            m_mediaWake.wait_for(lock, std::chrono::milliseconds(50));
            continue;
        }
        if (due > now) {
            // After the wait everything is worked out again, since streams, microphone or sink may
            // have changed meanwhile.
            m_mediaWake.wait_until(lock, std::min(due, now + std::chrono::milliseconds(50)));
            continue;
        }
        jobs.clear();
        for (auto &entry : m_streams) {
            Stream &s = entry.second;
            if (s.nextDue > now)
                continue;
            const auto period = std::chrono::nanoseconds(1000000000LL / s.fps);
            const auto behind = now - s.nextDue;
            // Late frames are counted as lost, not made in a burst. At 20 fps the period is 50 ms:
            // 120 ms late skips 2 frames and moves nextDue by 100 ms, then by 50 more for the
            // frame made now, so the next is due in 30 ms, still on the old rhythm.
            if (behind >= period) {
                const auto skipped = behind / period;
                m_counts.videoLost += static_cast<uint64_t>(skipped);
                world.countLost(static_cast<uint64_t>(skipped));
                s.nextDue += period * skipped;
            }
            s.nextDue += period;
            // Painting only the changes needs the previous picture, which a new buffer lacks and
            // overwrite mode wipes.
            const bool paintAll = !s.painted || world.overwrite();
            s.painted = true;
            // The job carries its own copies and shared pointers, so the stream can be changed or
            // erased while it runs. The source is null if that endpoint is gone.
            jobs.push_back(Job{
                entry.first.first, entry.first.second, s.label, s.width, s.height, s.counter++,
                static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - s.started).count()),
                s.first, paintAll, s.buffer, s.source.lock()});
            s.first = false;
        }
        bool audioDue = false;
        uint64_t audioStamp = 0;
        if (audio && m_nextAudio <= now) {
            audioDue = true;
            // Stamped with the planned time, not the actual one, so frames stay 20 ms apart even
            // when the thread wakes late.
            audioStamp = static_cast<uint64_t>(
                std::chrono::duration_cast<std::chrono::milliseconds>(m_nextAudio - m_micStarted).count());
            m_nextAudio += audioPeriod;
            // A small lag is caught up one frame per round. If the next frame is already over 100
            // ms late, the backlog is dropped: a frame due 150 ms ago is made, and the next is due
            // 20 ms from now.
            if (now - m_nextAudio > audioPeriod * 5)
                m_nextAudio = now + audioPeriod;
        }
        lock.unlock();
        for (Job &job : jobs)
            runVideo(job);
        if (audioDue)
            runAudio(audioStamp);
        // Lets go of buffers and sources before the loop sleeps, so that it does not keep another
        // endpoint's core alive.
        jobs.clear();
        lock.lock();
    }
}

void EndpointCore::runVideo(Job &job)
{
    World &world = World::instance();
    uint8_t *data = job.buffer->data();
    // A filter draws into the frame: paint it whole again.
    if (job.paintAll || (job.source && job.source->hasCaptureFilter()))
        FramePainter::paintAll(data, job.width, job.height, job.label, job.streamType, job.counter, job.elapsed);
    else
        FramePainter::paintChanges(data, job.width, job.height, job.label, job.streamType, job.counter, job.elapsed);
    // This goes through the event thread, so the event sink may see it before or after the video
    // sink gets the frame.
    if (job.first)
        post(Event{EventKind::FirstVideoFrame, job.user, job.streamType, static_cast<int>(job.width),
                   static_cast<int>(job.height), std::string()});
    VideoFrame frame;
    frame.streamType = job.streamType;
    frame.data = data;
    frame.length = static_cast<uint32_t>(job.buffer->size());
    frame.width = job.width;
    frame.height = job.height;
    frame.timestamp = job.elapsed;
    // The filter belongs to the source endpoint but runs on this media thread, so one filter can
    // be running on several threads at once.
    if (job.source)
        job.source->filterCapture(frame);
    ++m_counts.videoSent;
    world.countVideo(false);
    if (videoGate.call(job.user, frame)) {
        ++m_counts.videoDelivered;
        world.countVideo(true);
    }
    // A sink that keeps the pointer after returning finds 0xA5 bytes instead of the picture.
    if (world.overwrite())
        std::memset(data, 0xA5, job.buffer->size());
}

void EndpointCore::runAudio(uint64_t timestamp)
{
    World &world = World::instance();
    m_tone.next(m_audio.data(), volume.load());
    AudioFrame frame;
    frame.data = reinterpret_cast<uint8_t *>(m_audio.data());
    frame.length = ToneMaker::kBytes;
    frame.timestamp = timestamp;
    ++m_counts.audioSent;
    world.countAudio(false);
    if (audioGate.call(frame)) {
        ++m_counts.audioDelivered;
        world.countAudio(true);
    }
    if (world.overwrite())
        std::memset(m_audio.data(), 0xA5, ToneMaker::kBytes);
}

// Swaps the filter, then waits until no other thread is inside a filter call, so the caller can
// then free what the old filter used. The calling thread's own entry is ignored; otherwise a
// filter that replaces itself would wait forever.
void EndpointCore::setCaptureFilter(CaptureFilter filter)
{
    auto next = filter ? std::make_shared<CaptureFilter>(std::move(filter)) : nullptr;
    std::unique_lock<std::mutex> lock(m_filterLock);
    m_filter = std::move(next);
    const auto self = std::this_thread::get_id();
    m_filterIdle.wait(lock, [&] {
        for (const auto &id : m_filterBusy)
            if (id != self)
                return false;
        return true;
    });
}

bool EndpointCore::hasCaptureFilter() const
{
    std::lock_guard<std::mutex> lock(m_filterLock);
    return m_filter != nullptr;
}

bool EndpointCore::filterCapture(VideoFrame &frame)
{
    std::shared_ptr<CaptureFilter> filter;
    const auto self = std::this_thread::get_id();
    {
        std::lock_guard<std::mutex> lock(m_filterLock);
        if (!m_filter)
            return false;
        // The local shared pointer keeps the function alive if it is replaced during the call. The
        // busy entry is made under the same lock, so setCaptureFilter() cannot overlook this call.
        filter = m_filter;
        m_filterBusy.insert(self);
    }
    (*filter)(frame);
    {
        std::lock_guard<std::mutex> lock(m_filterLock);
        m_filterBusy.erase(m_filterBusy.find(self));
    }
    m_filterIdle.notify_all();
    return true;
}

Counters EndpointCore::counters() const
{
    return m_counts.snapshot();
}

} // namespace rtcsim
