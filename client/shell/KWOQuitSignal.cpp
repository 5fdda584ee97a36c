/*
 * Keeps the signal handler down to one write, since few functions may be called there, and leaves
 * the emitting to readPending in the event loop. The socket pair and the former handlers are
 * file-wide because a handler gets no object pointer.
 */
#include "shell/KWOQuitSignal.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_pipe[2] = {-1, -1};
struct sigaction g_formerTerm;
struct sigaction g_formerInt;

void onQuitSignal(int number)
{
    // write may change errno, which the interrupted code could be about to check.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    const ssize_t written = ::write(g_pipe[0], &byte, 1);
    (void)written;
    errno = saved;
}
} // namespace

KWOQuitSignal::KWOQuitSignal(QObject *parent)
    : QObject(parent)
{
}

KWOQuitSignal::~KWOQuitSignal()
{
    if (!m_installed)
        return;
    ::sigaction(SIGTERM, &g_formerTerm, nullptr);
    ::sigaction(SIGINT, &g_formerInt, nullptr);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

bool KWOQuitSignal::install()
{
    // An open g_pipe without m_installed means another object holds the handlers, so the call
    // returns false.
    if (m_installed || g_pipe[0] >= 0)
        return m_installed;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0)
        return false;
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(SIGTERM, &action, &g_formerTerm) != 0) {
        ::close(g_pipe[0]);
        ::close(g_pipe[1]);
        g_pipe[0] = g_pipe[1] = -1;
        return false;
    }
    // SIGTERM is already switched, so a failure here puts it back before closing the pair.
    if (::sigaction(SIGINT, &action, &g_formerInt) != 0) {
        ::sigaction(SIGTERM, &g_formerTerm, nullptr);
        ::close(g_pipe[0]);
        ::close(g_pipe[1]);
        g_pipe[0] = g_pipe[1] = -1;
        return false;
    }
    m_notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &KWOQuitSignal::readPending);
    m_installed = true;
    return true;
}

void KWOQuitSignal::readPending()
{
    unsigned char byte = 0;
    // The pair is non-blocking, so read returns -1 once drained and the loop ends; SIGTERM arrives
    // as 15.
    while (::read(g_pipe[1], &byte, 1) == 1)
        emit quitRequested(byte);
}
