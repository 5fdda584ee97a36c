#pragma once

// A voice talk against the SDK bridge, our own SDK, the simulated RTC world
// and the local school server (its voice talk data): the student "1" in
// room 880001 with the partner "2"; the temporary group is room 990001.
// The program folder's version.ini points the network centre at the server
// and gives the recorder its test keys.

#include "BridgeSessionSupport.h"
#include "LogCapture.h"
#include "TempDir.h"

#include "voice/talk/AVoiceTalkController.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QString>
#include <QStringList>

#include <memory>

namespace voicetalktest {

class VoiceTalkSession : public calyxtest::BridgeSession
{
protected:
    // The recorded paths of the answer saves and of the reply notices, as
    // bodies() takes them.
    static constexpr char kSave[] = "user/live/interact/answer/save";
    static constexpr char kNotice[] = "voice/replay/replyNotice";

    void SetUp() override;
    void TearDown() override;

    // The exercise of the server's voice talk data.
    static QJsonObject exercise(const QString &topicId = QStringLiteral("vt-topic-1"));
    // The pairing message: the student reads role 1 against the partner "2".
    static QJsonObject pairing(bool single = false);
    // The topic list's element `index` (0..3).
    static QJsonObject sentence(int index);
    // Starts a live talk (the topic detail first or the pairing first) and
    // waits until the group is joined and the first line is current.
    bool startLiveTalk(bool pairingFirst);
    // A new controller with the replay's settings (local recording, the
    // microphone a WAV file below tmp of a tone that stands for speech),
    // asked for the talk; true once its first line is current.
    bool startReplayTalk(const testsupport::TempDir &tmp);
    // The server's topic "vt-topic-1" becomes one whose reading kind the
    // speech engine does not know, so that it refuses each start.
    bool addUnknownReadingKindTopic();
    // The topic detail of topicId is answered once, delayMs late, with the
    // given lines (the server's four lines when none are given).
    bool addLateTopic(const QString &topicId, int delayMs, const QJsonArray &lines = QJsonArray());
    // A route of the topic detail of topicId with the server's four lines,
    // or the lines given.
    static QJsonObject topicRoute(const QString &topicId, int topicSubType, QJsonArray lines = QJsonArray());
    // How many answer saves the server recorded for the line.
    int savesFor(const QString &sentenceId) const;
    // Recorded requests of one school API path, their bodies parsed.
    QJsonArray bodies(const char *path) const;
    // The last body of the array (empty for none).
    static QJsonObject lastOf(const QJsonArray &array);
    // The bridge calls that change the temporary group, in order.
    QStringList groupCalls() const;

    std::unique_ptr<AVoiceTalkController> controller;
    std::unique_ptr<QSignalSpy> topics;
    std::unique_ptr<QSignalSpy> items;
    std::unique_ptr<QSignalSpy> scores;
    std::unique_ptr<QSignalSpy> toasts;
    std::unique_ptr<testsupport::LogCapture> log;
};

} // namespace voicetalktest
