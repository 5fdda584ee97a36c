// Scripting the world from outside: the control socket and the scenario
// file that the environment names when the world starts.

#include "rtcsim/RtcSimControl.h"
#include "rtcsim/RtcSimEndpoint.h"

#include "../../sdk/rycommon/WaitFor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

using namespace rtcsim;
using rycommontest::waitFor;

namespace {

// The environment must name socket and scenario before the world starts,
// that is before any test runs.
std::string makeFolder()
{
    // mkdtemp writes the folder's real name over the six X in place, so the pattern has to be a
    // writable array and not a pointer to a literal. The result points into that array and is
    // copied into the returned string before the array goes away.
    char pattern[] = "/tmp/rtcsim-control-XXXXXX";
    const char *made = ::mkdtemp(pattern);
    return made ? made : "";
}

// The globals here are built from top to bottom and destroyed in reverse. The folder has to come
// first: the socket path and the scenario are made from it, and g_remover still reads it in its
// destructor.
const std::string g_folder = makeFolder();
// Removed at exit, after the world's control server has ended.
struct FolderRemover
{
    ~FolderRemover()
    {
        // With an error code, remove_all reports a file system error instead of throwing, since an
        // exception leaving a destructor would end the process.
        std::error_code ec;
        std::filesystem::remove_all(g_folder, ec);
    }
} g_remover;
const std::string g_socket = g_folder + "/control.sock";
// The value only gives the lambda a reason to run while the globals are built, before main. The
// unnamed stream is closed at the end of its statement, so the scenario is complete on disk before
// the environment names it.
const bool g_environment = [] {
    std::ofstream(g_folder + "/scenario.txt") << "# the demo's teacher\njoin 1 7 scripted\nsleep 10\n"
                                                 "publish 1 7 scripted 320 180 15\n";
    ::setenv("RTCSIM_CONTROL", g_socket.c_str(), 1);
    ::setenv("RTCSIM_SCENARIO", (g_folder + "/scenario.txt").c_str(), 1);
    return true;
}();

// Sends one line and returns the one line that answers it, without its newline. Reading byte by
// byte takes nothing beyond that newline, so the next call on the same socket starts at its own
// answer. A closed connection, an error or a receive timeout also ends the loop, and what came so
// far is returned, perhaps an empty string.
std::string ask(int fd, const std::string &line)
{
    const std::string text = line + "\n";
    // MSG_NOSIGNAL turns a connection closed by the other side into a failed send; without it
    // SIGPIPE could end the whole test program.
    if (::send(fd, text.data(), text.size(), MSG_NOSIGNAL) < 0)
        return "send failed";
    std::string answer;
    char c;
    while (::read(fd, &c, 1) == 1 && c != '\n')
        answer.push_back(c);
    return answer;
}

class Seen
{
public:
    explicit Seen(Endpoint &ep)
    {
        ep.setEventSink([this](const Event &e) {
            std::lock_guard<std::mutex> lock(m_lock);
            m_events.push_back(std::to_string(static_cast<int>(e.kind)) + " " + e.user + " " + std::to_string(e.a));
        });
    }
    bool has(EventKind kind, const std::string &user, int a)
    {
        // Must build the text just as the sink does, since the two are compared whole: user
        // "teacher" with a = 1 gives the kind's number followed by " teacher 1".
        const std::string text = std::to_string(static_cast<int>(kind)) + " " + user + " " + std::to_string(a);
        std::lock_guard<std::mutex> lock(m_lock);
        for (const auto &e : m_events)
            if (e == text)
                return true;
        return false;
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_events;
};

TEST(RtcSimControl, ScenarioAndSocketScriptMembers)
{
    ASSERT_TRUE(g_environment);
    Endpoint student("student");
    Seen seen(student);
    // Creating the endpoint started the world, its socket and scenario.
    student.enter("1", "7", "me", false, 1);
    // Nobody in this test joins "scripted"; it can only come from the scenario file.
    EXPECT_TRUE(waitFor([&] { return seen.has(EventKind::VideoAvailable, "scripted", 1); }));

    struct stat st;
    // The socket's file may appear a little after the endpoint's constructor returns, so it is
    // waited for.
    ASSERT_TRUE(waitFor([&] { return ::stat(g_socket.c_str(), &st) == 0; }));
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0077, 0u); // the current user's only
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, g_socket.c_str(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    EXPECT_EQ(ask(fd, "join 1 7 teacher"), "ok");
    EXPECT_EQ(ask(fd, "share 1 7 teacher 1"), "ok");
    EXPECT_EQ(ask(fd, "dance 1 7 teacher"), "error unknown command dance");
    // rfind with position 0 looks only at the start, so this checks that the answer to an overlong
    // line begins with "error", whatever follows.
    EXPECT_EQ(ask(fd, std::string(2000, 'x')).rfind("error", 0), 0u);
    ::close(fd);
    EXPECT_TRUE(waitFor([&] { return seen.has(EventKind::SubStreamAvailable, "teacher", 1); }));
    student.exit();
}

// Returns a connected socket that the caller closes, or -1 with nothing left open.
int connectControl()
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, g_socket.c_str(), sizeof(address.sun_path) - 1);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    // A test that waits for an answer fails instead of hanging.
    timeval limit{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    return fd;
}

// Where a member publishes, asked over the socket: the rooms in which its
// camera or microphone reaches the others; a mute of both, or an audience
// seat, takes the room off.
TEST(RtcSimControl, PublishingNamesTheRoomsAMemberSendsInto)
{
    // The student enters no room here. The endpoint is needed to start the world, and with it the
    // control socket, also when this test runs alone.
    Endpoint student("student");
    struct stat st;
    ASSERT_TRUE(waitFor([&] { return ::stat(g_socket.c_str(), &st) == 0; }));
    const int fd = connectControl();
    ASSERT_GE(fd, 0);
    EXPECT_EQ(ask(fd, "publishing mover"), "ok");
    // Each row is a command and the full answer to "publishing mover" after it. The rows build on
    // each other, so their order matters: muting only the video in room 21 keeps it listed because
    // the audio still goes out, and muting the audio too leaves "ok 22".
    const struct
    {
        const char *line;
        const char *rooms;
    } steps[] = {
        {"join 1 21 mover", "ok"},
        {"publish 1 21 mover", "ok 21"},
        {"join 1 22 mover", "ok 21"},
        {"publish 1 22 mover", "ok 21 22"},
        {"mute 1 21 mover video 1", "ok 21 22"},
        {"mute 1 21 mover audio 1", "ok 22"},
        {"leave 1 22 mover", "ok"},
        {"join 1 23 mover audience", "ok"},
        {"publish 1 23 mover", "ok"},
    };
    for (const auto &step : steps) {
        EXPECT_EQ(ask(fd, step.line), "ok") << step.line;
        EXPECT_EQ(ask(fd, "publishing mover"), step.rooms) << step.line;
    }
    EXPECT_EQ(ask(fd, "publishing"), "error usage: publishing USER");
    EXPECT_EQ(ask(fd, "publishing " + std::string(65, 'x')), "error name too long");
    ::close(fd);
    EXPECT_EQ(control::publishingRooms("mover"), std::vector<std::string>{});
}

TEST(RtcSimControl, ASilentClientHoldsUpNoOtherAndIsClosed)
{
    Endpoint student("student");
    struct stat st;
    ASSERT_TRUE(waitFor([&] { return ::stat(g_socket.c_str(), &st) == 0; }));
    control::setSocketClientIdleMs(300);
    const int silent = connectControl();
    const int half = connectControl();
    ASSERT_GE(silent, 0);
    ASSERT_GE(half, 0);
    ASSERT_EQ(::send(half, "join 1 7", 8, MSG_NOSIGNAL), 8); // a line never ended
    // Each round opens a new connection while the two idle ones are still open. If they held the
    // server up, the receive limit would end the wait and ask would return an empty string, which
    // fails the comparison.
    for (int i = 0; i < 3; ++i) {
        const int asking = connectControl();
        ASSERT_GE(asking, 0);
        EXPECT_EQ(ask(asking, "dance 1 7 teacher"), "error unknown command dance") << i;
        ::close(asking);
    }
    // Both are closed once idle: their reads end.
    char c;
    // Zero means the server closed the connection. Had it stayed open, the receive limit would
    // make read return -1 after five seconds, far beyond the 300 ms idle time set above.
    EXPECT_EQ(::read(silent, &c, 1), 0);
    EXPECT_EQ(::read(half, &c, 1), 0);
    ::close(silent);
    ::close(half);
    control::setSocketClientIdleMs(0);
}

} // namespace
