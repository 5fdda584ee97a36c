#pragma once

#include <phonex/Phonex.h>

#include <QString>

// What the voice windows give the speech recorder, read from `version.ini`
// in the program folder: the evaluation service's keys and address (group
// "Ssound"), test mode, the engine's log file (group "Log"), and the
// student's ids from the application properties.
class VoiceRecorderSettings
{
public:
    // "Ssound"/"TestMode" as a flag; a missing key is written as 0.
    static bool testMode();
    // The engine's log file when "Log"/"NeedLog" is non-zero, else empty.
    static QString engineLogPath();
    // The set-up for a recorder: the keys of the test or the normal mode,
    // the service address, the log file and the two silences (ms).
    static Phonex::Config config(bool testMode, quint32 maxBeginSil, quint32 rightMargin);
    // userId, deviceId and qvzStudentId of the logged-in student.
    static Phonex::AuthInfo authInfo();
    // The "version.ini" beside the program.
    static QString iniPath();
};
