#pragma once

class QNetworkAccessManager;
class QNetworkReply;

namespace kwo {

// A network manager that is replaced (it reported the network as not
// accessible) may still carry replies, and those replies use it until they
// end. The manager is therefore deleted only once the last reply counted
// against it is gone.
class RetiredNetworkManager
{
public:
    // Counts the reply against its manager until the reply is destroyed.
    static void track(QNetworkReply *reply);
    // The manager takes no new requests; it is deleted (later, from the
    // event loop) when no counted reply is left, at once if none is.
    static void retire(QNetworkAccessManager *manager);
    // Replies still counted against the manager.
    static int liveReplies(const QNetworkAccessManager *manager);
};

} // namespace kwo
