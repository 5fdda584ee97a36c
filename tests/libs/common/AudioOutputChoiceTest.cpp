#include <common/AudioOutputChoice.h>

#include <QByteArray>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The environment of the process as a case found it, put back after it.
class AudioOutputChoiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_had = qEnvironmentVariableIsSet("GST_PLUGIN_FEATURE_RANK");
        m_before = qgetenv("GST_PLUGIN_FEATURE_RANK");
    }
    void TearDown() override
    {
        if (m_had)
            qputenv("GST_PLUGIN_FEATURE_RANK", m_before);
        else
            qunsetenv("GST_PLUGIN_FEATURE_RANK");
    }

private:
    bool m_had = false;
    QByteArray m_before;
};

// The shared test main leaves JACK out before the application object, as
// the program's start does: a player of a test never tries it.
TEST_F(AudioOutputChoiceTest, TheTestProgramsLeaveJackOut)
{
    EXPECT_TRUE(qgetenv("GST_PLUGIN_FEATURE_RANK").contains("jackaudiosink:NONE"))
        << qgetenv("GST_PLUGIN_FEATURE_RANK").constData();
}

// JACK is ranked out beside the user's own ranks; a rank the user gave
// JACK himself stays.
TEST_F(AudioOutputChoiceTest, JackGoesBesideTheUsersRanksUnlessHeRankedIt)
{
    const struct
    {
        const char *given;
        const char *after;
    } cases[] = {
        {nullptr, "jackaudiosink:NONE"},
        {"", "jackaudiosink:NONE"},
        {"pulsesink:PRIMARY", "pulsesink:PRIMARY,jackaudiosink:NONE"},
        {"jackaudiosink:MAX", "jackaudiosink:MAX"},
    };
    for (const auto &c : cases) {
        if (c.given)
            qputenv("GST_PLUGIN_FEATURE_RANK", c.given);
        else
            qunsetenv("GST_PLUGIN_FEATURE_RANK");
        kwo::AudioOutputChoice::keepJackOut();
        EXPECT_EQ(qgetenv("GST_PLUGIN_FEATURE_RANK"), QByteArray(c.after)) << (c.given ? c.given : "(unset)");
        kwo::AudioOutputChoice::keepJackOut();
        EXPECT_EQ(qgetenv("GST_PLUGIN_FEATURE_RANK"), QByteArray(c.after))
            << "twice: " << (c.given ? c.given : "(unset)");
    }
}

} // namespace
