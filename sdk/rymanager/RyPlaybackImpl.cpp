/*
 * Holds the data of one playback as it is loaded piece by piece and hands out copies of it.
 * Messages, scenes, metadata and file descriptions share one lock, so a reader gets a whole value
 * and not a half-written one. Media has a separate lock and two containers: one owns every record
 * ever loaded, the other lists the current ones.
 */
#include "rymanager/RyPlaybackImpl.h"

namespace RYL {

IRyPlayback::~IRyPlayback() = default;
IRyPlaybackMediaCollection::~IRyPlaybackMediaCollection() = default;

RyPlaybackImpl::RyPlaybackImpl(const RyPlaybackRecordMapping &mapping)
    : m_mapping(mapping)
{
}

RyPlaybackMessageSet RyPlaybackImpl::getMessages()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_messages;
}

std::string RyPlaybackImpl::getSceneContent()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_sceneContent;
}

void RyPlaybackImpl::setSceneContent(const std::string &content)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_sceneContent = content;
}

void RyPlaybackImpl::setMetaData(const RyPlaybackMetaData &meta)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_meta = meta;
}

RyPlaybackMetaData RyPlaybackImpl::metaData()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_meta;
}

void RyPlaybackImpl::setMessageFile(const RyPlaybackFileInfo &info)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_messageFile = info;
}

RyPlaybackFileInfo RyPlaybackImpl::messageFile()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_messageFile;
}

void RyPlaybackImpl::setSceneFile(const RyPlaybackFileInfo &info)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_sceneFile = info;
}

RyPlaybackFileInfo RyPlaybackImpl::sceneFile()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_sceneFile;
}

// The lock spans both containers, so two reloads at once cannot mix their records. The owning
// vector grows with each reload: after loads of 3 and 2 records it holds 5, while the visible list
// has 2.
void RyPlaybackImpl::replaceMedia(std::vector<std::unique_ptr<RyPlaybackMediaImpl>> media)
{
    std::lock_guard<std::mutex> lock(m_mediaLock);
    std::vector<IRyPlaybackMedia *> list;
    list.reserve(media.size());
    for (auto &item : media) {
        // The raw pointer has to be taken before the move below empties item.
        list.push_back(item.get());
        m_ownedMedia.push_back(std::move(item));
    }
    m_media.replace(std::move(list));
}

std::vector<RyPlaybackMediaImpl *> RyPlaybackImpl::media()
{
    std::vector<RyPlaybackMediaImpl *> out;
    // The downcast holds because replaceMedia is the one place that fills this list, and it takes
    // RyPlaybackMediaImpl records.
    for (IRyPlaybackMedia *item : m_media.snapshot())
        out.push_back(static_cast<RyPlaybackMediaImpl *>(item));
    return out;
}

void RyPlaybackImpl::clearMessages()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_messages.clear();
}

void RyPlaybackImpl::addMessages(const std::vector<RyPlaybackMessage> &messages)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_messages.insert(messages.begin(), messages.end());
}

std::vector<RyPlaybackMessage> RyPlaybackImpl::messagesBetween(const std::optional<RyPlaybackMessage> &after,
                                                               int64_t until)
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<RyPlaybackMessage> out;
    // upper_bound steps past the given message itself, so passing the last delivered message
    // continues without repeating it. The loop stops at the first message that is too late and so
    // relies on the set being ordered by time. With times 5, 8 and 12, after 5 and until 10 gives
    // 8.
    auto it = after ? m_messages.upper_bound(*after) : m_messages.begin();
    for (; it != m_messages.end() && it->time <= until; ++it)
        out.push_back(*it);
    return out;
}

void RyPlaybackImpl::replaceScenes(std::vector<RyPlaybackScene> scenes)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_scenes = std::move(scenes);
}

bool RyPlaybackImpl::sceneAt(int64_t time, std::string &content)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const RyPlaybackScene *found = nullptr;
    // The whole list is scanned, so scenes need not be sorted. For times 0, 10, 10 and 30 at time
    // 20 the second 10 wins, because the comparison accepts equal times.
    for (const RyPlaybackScene &scene : m_scenes)
        if (scene.time <= time && (!found || scene.time >= found->time))
            found = &scene;
    if (!found)
        return false;
    // Copied while the lock is held, since found points into m_scenes and a reload would leave it
    // dangling.
    content = found->content;
    return true;
}

} // namespace RYL
