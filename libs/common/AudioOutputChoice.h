#pragma once

namespace kwo {

// The media back end tries the audio outputs one after another for every
// player it builds. JACK's client library, tried on a machine where no JACK
// server runs, was seen keeping a player's thread for good after its failed
// connection (the replay's courseware stood at its first frame while the
// camera played on), and its thread, left running, ended a program at its
// exit. The client never plays through JACK, so that output is left out of
// the choice, unless the user ranks that output himself.
class AudioOutputChoice
{
public:
    // Before the first player is built (it sets the process's environment).
    static void keepJackOut();
};

} // namespace kwo
