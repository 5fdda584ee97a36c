#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

// The temporary RTC group of a live talk over the SDK bridge. While a talk
// runs it hears the bridge's group events: once the group is initialized it
// joins it, and once joined it starts the preview and the push with the
// student's video and audio muted. It tells the partner's audio going on and
// off and the partner leaving, hands on the audio frames it hears, and
// leaves the group at the talk's end. Its log lines keep the controller's
// names, as the talk's log has always been read by them.
class VoiceTalkGroup : public QObject
{
    Q_OBJECT
public:
    explicit VoiceTalkGroup(QObject *parent = nullptr);

    // Starts or stops hearing the bridge's group events; a talk started
    // again without its end hears each of them once.
    void listen(bool on);
    // Opens the group of the pairing's channel in the lesson's parent room.
    void open(const QString &channelId);
    // The partner whose audio and leaving are told (none: empty).
    void setPartner(const QString &opponentId) { m_partnerId = opponentId; }
    // Mutes (true) or sends (false) the student's own audio in the group.
    void muteOwnAudio(bool mute);
    // Stops the preview and the push and leaves the group.
    void leave();

signals:
    // The group could not be initialized or joined.
    void failed();
    // The group is joined, its preview and push started.
    void joined();
    // The partner's audio went on (true) or off.
    void partnerAudio(bool on);
    // The partner left the group.
    void partnerGone();
    // An audio frame of the group (uid empty: the student's own).
    void audioData(QString uid, uchar *ptr, uint sampleRate, uint channel, uint timestamp, uint length);

private slots:
    void slotOnTempGroupInit(int result);
    void slotOnJoinTepmGroup(int result);
    void slotTempGroupAutoStateChanged(QString sUserId, int state);
    void slotUserLogout(QVariant user);
    void slotUserOffline(QString uid, int reason);

private:
    QString m_partnerId;
};
