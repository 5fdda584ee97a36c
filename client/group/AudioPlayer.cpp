/*
 * Plays sound effects through one shared player that is created on demand, and also hands out
 * separate players. Names become file paths under the image search folder, and those paths become
 * local file media.
 */
#include "group/AudioPlayer.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QMutexLocker>
#include <QUrl>

namespace {

AudioPlayer *g_instance = nullptr;
QMutex g_creation;

} // namespace

AudioPlayer::AudioPlayer(QObject *parent)
    : QMediaPlayer(parent)
{
}

AudioPlayer::~AudioPlayer()
{
    // Other AudioPlayer objects can be constructed too; their end must leave the shared pointer
    // alone.
    if (g_instance == this)
        g_instance = nullptr;
}

AudioPlayer *AudioPlayer::instance()
{
    if (g_instance)
        return g_instance;
    QMutexLocker lock(&g_creation);
    if (!g_instance) {
        g_instance = new AudioPlayer;
        // Runs while the application object is being destroyed, before the
        // media back end it relies on is gone.
        qAddPostRoutine(&AudioPlayer::releaseInstance);
    }
    return g_instance;
}

bool AudioPlayer::exists()
{
    return g_instance != nullptr;
}

void AudioPlayer::releaseInstance()
{
    AudioPlayer *player = g_instance;
    // Cleared before the delete, so exists() already answers false while the player is being
    // destroyed.
    g_instance = nullptr;
    delete player;
}

void AudioPlayer::playFile(const QString &path)
{
    stop();
    setMedia(fileMedia(path));
    play();
}

QString AudioPlayer::effectPath(const QString &name)
{
    const QStringList folders = QDir::searchPaths(QStringLiteral("imageDir"));
    if (folders.isEmpty() || name.isEmpty())
        return QString();
    // With "/opt/img" as the first folder, "a.wav" gives "/opt/img/audio/a.wav".
    return folders.first() + QStringLiteral("/audio/") + name;
}

void AudioPlayer::playEffect(const QString &name)
{
    const QString path = effectPath(name);
    if (!path.isEmpty())
        instance()->playFile(path);
}

QMediaPlayer *AudioPlayer::createEffectPlayer(const QString &name, bool warmUp, QObject *parent)
{
    auto *player = new QMediaPlayer(parent);
    const QString path = effectPath(name);
    // The caller still gets a player, only one without media, so the result is never null.
    if (path.isEmpty())
        return player;
    player->setMedia(fileMedia(path));
    if (warmUp) {
        // The mute is not lifted here; whoever wants to hear the effect must unmute the player
        // first.
        player->setMuted(true);
        player->play();
    }
    return player;
}

QMediaContent AudioPlayer::fileMedia(const QString &path)
{
    if (path.isEmpty())
        return QMediaContent();
    return QMediaContent(QUrl::fromLocalFile(path));
}
