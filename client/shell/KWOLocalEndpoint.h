#pragma once

#include <QString>

class QLocalServer;

// Where this user's named local servers live and how one is taken. A name
// becomes a path in the user's private runtime folder (kwo::RuntimeFolder),
// so another local user can neither take a name first nor answer on it. The probe for a
// running owner and the listen happen under a lock file beside the name, so
// two processes started at the same moment never both listen.
class KWOLocalEndpoint
{
public:
    enum class Claim {
        Listening, // the server listens under the name
        Taken,     // another process of this user answers under it
        Failed,    // no private folder, or listening failed
    };

    // The full path for a name (a name that is a full path stays as it is);
    // empty when there is no private folder.
    static QString path(const QString &name);
    // Probes the name for probeWaitMs and, when nobody answers, listens on it.
    static Claim claim(QLocalServer &server, const QString &name, int probeWaitMs);

    // How long a claim waits for another process's claim of the same name.
    static constexpr int kLockWaitMs = 10000;
};
