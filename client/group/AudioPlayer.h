#pragma once

#include <QMediaPlayer>
#include <QString>

// The program-wide player of the team competition's sound effects: one
// effect at a time, a new one cuts the previous one off. The effects are WAV
// files in "audio/" below the first folder of the "imageDir" search path.
class AudioPlayer : public QMediaPlayer
{
    Q_OBJECT
public:
    explicit AudioPlayer(QObject *parent = nullptr);
    ~AudioPlayer() override;

    // The one player, made on first use; a Qt post routine deletes it when
    // the application object goes.
    static AudioPlayer *instance();
    // Whether the one player exists now (made and not yet deleted).
    static bool exists();
    // Stops what plays, takes the file at path and plays it from its start.
    void playFile(const QString &path);

    // "<first imageDir folder>/audio/<name>"; empty when no folder is set.
    static QString effectPath(const QString &name);
    // Plays the named effect through the one player (nothing without a folder).
    static void playEffect(const QString &name);
    // A private player given the named effect; with warmUp it is muted and
    // played once so that the first real play starts without delay.
    static QMediaPlayer *createEffectPlayer(const QString &name, bool warmUp, QObject *parent);
    // The media of a local file path (a file URL, never the bare path).
    static QMediaContent fileMedia(const QString &path);

private:
    static void releaseInstance();
};
