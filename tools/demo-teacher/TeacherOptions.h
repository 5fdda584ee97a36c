#pragma once

#include <string>

namespace demoteacher {

// The command line of the demo teacher:
//   demo-teacher --script FILE --sim http://127.0.0.1:PORT --broker tcp://127.0.0.1:PORT
//                --broker-user USER --broker-password-file FILE --rtc-control SOCKET_PATH
//                [--platform rtc_tencent|rtc_huawei|svc_xylink|rtc_agora] [--log FILE]
//                [--sim-token-file FILE] [--pace-file FILE]
// The broker's password and the school server's control token are never
// arguments: they are read from their files.
class TeacherOptions
{
public:
    // Reads the arguments; false with the reason in `error` (the usage is
    // then worth showing).
    bool parse(int argc, char **argv, std::string *error);
    // Reads the password file named on the command line (a regular file of
    // at most 4 KiB; its first line is the password) and the token file
    // when one is named; false with the reason in `error`, which never
    // holds the password or the token.
    bool readPassword(std::string *error);

    static const char *usage();

    std::string scriptPath;
    std::string simUrl;
    std::string brokerUrl;
    std::string brokerUser;
    std::string passwordFile;
    std::string brokerPassword;
    std::string rtcControlPath;
    std::string platform = "rtc_tencent";
    std::string logPath;
    // The token of the school server's control paths; empty: none asked for.
    std::string simTokenFile;
    std::string simToken;
    // The file a test paces the script with (PaceFile); empty: the script's
    // own times.
    std::string paceFile;
    // True when the password file can be read by others than its owner.
    bool passwordFileOpen = false;
};

} // namespace demoteacher
