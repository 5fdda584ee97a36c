#pragma once

#include <QByteArray>

class Phonex;

namespace phonex {

// Hands the engine's messages to the recorder whose latest, uncancelled
// evaluation carries the message's id. The engine calls back on its own
// thread: the callback only locks, looks the id up and posts the message to
// the recorder's thread; everything else happens there.
class MessageRouter
{
public:
    // The engine's callback.
    static int callback(const void *usrdata, const char *id, int type, const void *message, int size);
    // From now on messages with this id go to the recorder (and no others).
    static void route(Phonex *recorder, const QByteArray &id);
    // The recorder takes no more messages (cancel, new evaluation, deletion).
    static void forget(Phonex *recorder);

    // Longer messages are dropped.
    static constexpr int kMaxMessageBytes = 1024 * 1024;
};

} // namespace phonex
