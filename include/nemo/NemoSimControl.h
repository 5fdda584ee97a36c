#pragma once

#include "nemo/NemoSdkExport.h"

// Test control of the video-conference SDK layer, beside the control of the
// simulated rooms (rtcsim::control), which drives calls, members, media,
// levels and faults. Every call acts on the process-wide SDK instance.
//
// What the layer takes from the simulated world for the call's endpoint:
//   UserVoiceVolume user "" a=level     the local audio level (0..127)
//   UserVoiceVolume user U a=level      U's level in getAudioLevels
//   NetworkQuality a=loss% b=congestion the link figures of getStatistics
//   ConnectionLost / ConnectionRecovery call state 1 / 0
//   Error a=code                        onSdkError
namespace nemosim {

// When the readiness notice is sent: at initSdk (the default), after the
// login notice, during the login (before its notice), or only through
// sendReady.
enum class Readiness { AtInit, AfterLogin, DuringLogin, Manual };
NEMO_API void setReadiness(Readiness readiness);

NEMO_API void sendReady(bool ready);
NEMO_API void sendLoginState(int state);
NEMO_API void sendLoginError(int code);
// While held, the SDK's notices wait in order, as behind a busy notice
// thread; letting go delivers them. A release of the SDK lets go.
NEMO_API void holdNotices(bool hold);
// While on, the SDK tells no call's end (a hang-up, a refusal, a call
// lost), as an SDK that never gives it.
NEMO_API void dropCallEnds(bool drop);

} // namespace nemosim
