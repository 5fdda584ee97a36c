#include "platform/KWOOpenGLProbe.h"

#include <GL/freeglut.h>
#include <GL/gl.h>
#include <X11/Xlib.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {
void writeAll(int fd, const std::string &text)
{
    const char *data = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t n = write(fd, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        left -= static_cast<size_t>(n);
    }
}

const char *glText(GLenum name)
{
    const GLubyte *text = glGetString(name);
    return text ? reinterpret_cast<const char *>(text) : "";
}

// The child is a copy of the client: every way out of it is _exit, so that
// the client's exit handlers, static destructors and buffered output never
// run (or get written) a second time. GLUT and Xlib would call exit() on a
// fatal error; these handlers end the child instead.
[[noreturn]] void leaveChild(int status)
{
    _exit(status);
}

void childGlutError(const char *format, va_list args)
{
    // stderr is unbuffered: nothing of the client's is written with it.
    fputs("OpenGL probe: freeglut: ", stderr);
    vfprintf(stderr, format, args);
    fputc('\n', stderr);
    leaveChild(1);
}

int childXIOError(Display *)
{
    fputs("OpenGL probe: the X connection was lost\n", stderr);
    leaveChild(1);
}

int childXError(Display *, XErrorEvent *event)
{
    fprintf(stderr, "OpenGL probe: X error %d (request %d)\n", event->error_code, event->request_code);
    leaveChild(1);
}

// Child side: open the GLUT window, report "renderer\nversion\n" and leave
// without running the parent's exit handlers.
[[noreturn]] void probeInChild(int fd, int argc, char **argv)
{
    XSetIOErrorHandler(childXIOError);
    XSetErrorHandler(childXError);
    glutInitErrorFunc(childGlutError);
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_DEPTH);
    glutInitWindowSize(300, 300);
    glutInitWindowPosition(100, 100);
    glutCreateWindow("OpenGL Version");
    std::string report = glText(GL_RENDERER);
    report += '\n';
    report += glText(GL_VERSION);
    report += '\n';
    writeAll(fd, report);
    close(fd);
    leaveChild(0);
}

bool readWithDeadline(int fd, std::string &out, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char chunk[512];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return true; // child closed its end
        out.append(chunk, static_cast<size_t>(n));
    }
}
} // namespace

bool KWOOpenGLProbe::displayAvailable()
{
    const char *name = getenv("DISPLAY");
    if (!name || !*name)
        return false;
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XCloseDisplay(display);
    return true;
}

KWOOpenGLProbe::Result KWOOpenGLProbe::run(int &argc, char **argv, int timeoutMs)
{
    Result result;
    if (!displayAvailable())
        return result;

    int fds[2];
    if (pipe(fds) != 0)
        return result;
    // Whatever the client wrote so far goes out once, before the copy.
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return result;
    }
    if (pid == 0) {
        close(fds[0]);
        probeInChild(fds[1], argc, argv);
    }
    close(fds[1]);
    std::string report;
    const bool finished = readWithDeadline(fds[0], report, timeoutMs);
    close(fds[0]);
    if (!finished)
        kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }

    const size_t firstBreak = report.find('\n');
    if (!finished || firstBreak == std::string::npos)
        return result;
    const size_t secondBreak = report.find('\n', firstBreak + 1);
    if (secondBreak == std::string::npos)
        return result;
    result.ran = true;
    result.renderer = QString::fromUtf8(report.substr(0, firstBreak).c_str());
    result.version = QString::fromUtf8(report.substr(firstBreak + 1, secondBreak - firstBreak - 1).c_str());
    return result;
}
