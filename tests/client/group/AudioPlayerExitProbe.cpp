// Makes the program-wide sound-effect player and ends the application:
// says on standard output when the player went and whether it is gone after.
#include "group/AudioPlayer.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    {
        QCoreApplication app(argc, argv);
        AudioPlayer *player = AudioPlayer::instance();
        if (player != AudioPlayer::instance())
            return 1;
        // The media player drops its own connections as it goes; a child
        // object tells when it went.
        auto *witness = new QObject(player);
        QObject::connect(witness, &QObject::destroyed, [] {
            std::printf("player deleted%s\n",
                        QCoreApplication::instance() ? " while the application existed" : " after the application");
        });
    }
    std::printf("%s\n", AudioPlayer::exists() ? "a player after the application" : "no player after the application");
    return 0;
}
