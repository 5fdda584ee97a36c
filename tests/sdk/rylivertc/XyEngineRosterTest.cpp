// The video-conference engine's roster, fed with the SDK's roster notices
// as the SDK hands them over.

#include "XyEngineTestSupport.h"

#include <deque>

using namespace xytest;

namespace {

// Builds roster notices whose texts live as long as the builder.
class RosterNotice
{
public:
    RosterNotice &added(const std::string &user, bool audioMuted, bool videoMuted)
    {
        m_added.push_back(element(user, audioMuted, videoMuted));
        return *this;
    }
    RosterNotice &changed(const std::string &user, bool audioMuted, bool videoMuted)
    {
        m_changed.push_back(element(user, audioMuted, videoMuted));
        return *this;
    }
    RosterNotice &removed(const std::string &participantId)
    {
        m_removed.push_back(NemoSDK::NemoRemovedElement{keep(participantId), 0});
        return *this;
    }
    const NemoSDK::NemoRoster *notice(int type)
    {
        m_roster = NemoSDK::NemoRoster{};
        m_roster.type = type;
        m_roster.totalSize = static_cast<int>(m_added.size());
        m_roster.added = {m_added.data(), static_cast<int>(m_added.size())};
        m_roster.changed = {m_changed.data(), static_cast<int>(m_changed.size())};
        m_roster.removed = {m_removed.data(), static_cast<int>(m_removed.size())};
        return &m_roster;
    }

private:
    const char *keep(const std::string &text)
    {
        m_texts.push_back(text);
        return m_texts.back().c_str();
    }
    NemoSDK::NemoRosterElement element(const std::string &user, bool audioMuted, bool videoMuted)
    {
        NemoSDK::NemoRosterElement e{};
        e.participantId = keep("p-" + user);
        e.userId = keep(user);
        e.displayName = e.userId;
        e.audioMuted = audioMuted;
        e.videoMuted = videoMuted;
        return e;
    }

    std::deque<std::string> m_texts;
    std::vector<NemoSDK::NemoRosterElement> m_added;
    std::vector<NemoSDK::NemoRosterElement> m_changed;
    std::vector<NemoSDK::NemoRemovedElement> m_removed;
    NemoSDK::NemoRoster m_roster{};
};

} // namespace

TEST_F(XyEngineTest, RosterNoticesBecomeMemberEvents)
{
    engine->registerEventHandle(&events);
    // New members: joined, then their unmuted streams.
    engine->onRosterChanged(RosterNotice().added("a", false, false).added("b", true, true).notice(1));
    EXPECT_EQ(events.events(),
              (std::vector<std::string>{"onUserJoined a 0", "onUserJoined b 0", "onRemoteVideoStateChanged 1 a 0",
                                        "onRemoteAudioStateChanged 1 a 0"}));

    // A change equal to what is known tells nothing; a user not yet known
    // joins.
    events.clear();
    engine->onRosterChanged(RosterNotice().changed("a", false, false).changed("c", true, false).notice(1));
    EXPECT_EQ(events.events(), (std::vector<std::string>{"onUserJoined c 0", "onRemoteVideoStateChanged 1 c 0"}));

    // Three removed in one notice, one participant unknown.
    events.clear();
    engine->onRosterChanged(RosterNotice().removed("p-a").removed("p-b").removed("p-zz").removed("p-c").notice(1));
    EXPECT_EQ(events.count("onUserOffline"), 3u);
    EXPECT_TRUE(events.has("onUserOffline b 0"));
    EXPECT_TRUE(events.has("onRemoteVideoStateChanged 0 a 1"));
    EXPECT_TRUE(events.has("onRemoteAudioStateChanged 0 c 1"));
    EXPECT_FALSE(events.has("onUserOffline zz 0"));

    // A complete roster reports everyone listed as joined again.
    engine->onRosterChanged(RosterNotice().added("a", true, true).notice(1));
    events.clear();
    engine->onRosterChanged(RosterNotice().added("a", true, false).added("d", true, true).notice(0));
    EXPECT_EQ(events.events(),
              (std::vector<std::string>{"onUserJoined a 0", "onUserJoined d 0", "onRemoteVideoStateChanged 1 a 0"}));
}

// Without a handler nothing is told, and the members who left are gone all
// the same: a later notice of their return reports them as joined.
TEST_F(XyEngineTest, RosterWithoutHandlerStillForgetsLeavers)
{
    engine->onRosterChanged(RosterNotice().added("a", true, true).notice(1));
    engine->onRosterChanged(RosterNotice().removed("p-a").notice(1));
    engine->registerEventHandle(&events);
    engine->onRosterChanged(RosterNotice().changed("a", true, true).notice(1));
    EXPECT_EQ(events.events(), (std::vector<std::string>{"onUserJoined a 0"}));
}
