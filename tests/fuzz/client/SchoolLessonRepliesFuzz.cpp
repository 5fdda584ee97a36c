// The school API replies that a lesson's and a replay's pop-ups read: the
// vote statistics board, the sign-in card, the answer card, the red packet's
// answer and gold status, the course recommendation, the voice score's
// result, and the voice talk's topic (in a paired talk and in one recorded
// alone) and its answers' saves. The input's first byte picks the reader (modulo their number),
// the rest is the reply's body. Each reader is made anew, sends its request
// through the target's network centre and takes the body as the answer to
// it, parsed by the program's HTTP operator, exactly as from the network.
#include "FuzzApp.h"
#include "SchoolReplyFeed.h"

#include "interactions/ACourseRecommendController.h"
#include "interactions/ACourseRecommendWidget.h"
#include "interactions/ARedPacketDataController.h"
#include "interactions/NormalAnswerWidget.h"
#include "interactions/SignInWidget.h"
#include "interactions/VoteResultWidget.h"
#include "services/KWOSchoolApi.h"
#include "voice/score/AVoiceScoreDataController.h"
#include "voice/score/AVoiceScoreWidget.h"
#include "voice/talk/AVoiceTalkController.h"
#include "voice/talk/VoiceTalkRequests.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace {

QString pathOf(KWOSchoolApi::Request request)
{
    return QString::fromLatin1(KWOSchoolApi::path(request));
}

// The voice talk pushed by the teacher, and a topic of one line.
const QJsonObject kVoiceTalk{{"exciseId", "vt-1"}, {"source", 3}, {"exciseLogId", "log-77"}, {"topicType", 10}};
const QByteArray kVoiceTalkTopic =
    R"({"success":true,"data":{"roleCode":1,"voiceTopicOptions":[{"id":"s1","textContent":"cat","roleCode":1}]}})";

// The voice talk's topic, answered with body; localRecord: the student
// talks alone, recorded on this machine.
void askVoiceTalkTopic(SchoolReplyFeed &feed, const QByteArray &body, bool localRecord)
{
    AVoiceTalkController talk;
    talk.setHttpOperator(feed.getIKWOHttpOperator());
    talk.setLocalRecordMode(localRecord);
    talk.getVoiceTalkTopic(kVoiceTalk);
    feed.feed(QString::fromLatin1(VoiceTalkRequests::kTopicDetailPath), body);
}

// Each reader: made on the room, asked, answered with the body.
const std::function<void(SchoolReplyFeed &, QWidget &, const QByteArray &)> kReaders[] = {
    [](SchoolReplyFeed &feed, QWidget &room, const QByteArray &body) {
        VoteResultWidget board(&room);
        board.setHttpOperator(feed.getIKWOHttpOperator());
        board.getVoteResult(QStringLiteral("9911"));
        feed.feed(pathOf(KWOSchoolApi::VoteStat), body);
    },
    [](SchoolReplyFeed &feed, QWidget &room, const QByteArray &body) {
        SignInWidget card(&room);
        card.setHttpOperator(feed.getIKWOHttpOperator());
        card.signInBtnClicked();
        feed.feed(pathOf(KWOSchoolApi::Sign), body);
    },
    [](SchoolReplyFeed &feed, QWidget &room, const QByteArray &body) {
        NormalAnswerWidget card(&room);
        card.setHttpOperator(feed.getIKWOHttpOperator());
        card.setLive(true);
        card.setInteractLogId(QStringLiteral("7001"));
        card.onSubmitBtnClicked(QStringLiteral("A"));
        feed.feed(pathOf(KWOSchoolApi::AnswerSave), body);
    },
    [](SchoolReplyFeed &feed, QWidget &, const QByteArray &body) {
        ARedPacketDataController packet;
        packet.setHttpOperator(feed.getIKWOHttpOperator());
        packet.GetRedPacket(1, 3);
        feed.feed(QString::fromLatin1(ARedPacketDataController::AnswerPath), body);
    },
    [](SchoolReplyFeed &feed, QWidget &, const QByteArray &body) {
        ARedPacketDataController packet;
        packet.setHttpOperator(feed.getIKWOHttpOperator());
        packet.interactGoldStatus();
        feed.feed(QString::fromLatin1(ARedPacketDataController::GoldStatusPath), body);
    },
    [](SchoolReplyFeed &feed, QWidget &room, const QByteArray &body) {
        ACourseRecommendWidget card(&room);
        card.controller()->setHttpOperator(feed.getIKWOHttpOperator());
        card.getRecommendList();
        feed.feed(pathOf(KWOSchoolApi::RecommendList), body);
    },
    [](SchoolReplyFeed &feed, QWidget &room, const QByteArray &body) {
        // The saved answer's result, as the controller hands its "data" to
        // the widget after a recording was scored.
        AVoiceScoreWidget score(&room);
        score.controller()->setHttpOperator(feed.getIKWOHttpOperator());
        const QJsonObject reply = QJsonDocument::fromJson(body).object();
        emit score.controller()->sigVoiceResult(reply.value(QStringLiteral("data")).toObject().toVariantMap());
        FuzzApp::drain();
    },
    [](SchoolReplyFeed &feed, QWidget &, const QByteArray &body) { askVoiceTalkTopic(feed, body, false); },
    [](SchoolReplyFeed &feed, QWidget &, const QByteArray &body) { askVoiceTalkTopic(feed, body, true); },
    [](SchoolReplyFeed &feed, QWidget &, const QByteArray &body) {
        // The talk's settlement, which the teacher's message asks for once
        // the topic came; its answer carries the talk's result and gold, or
        // a line's score.
        AVoiceTalkController talk;
        talk.setHttpOperator(feed.getIKWOHttpOperator());
        talk.setLocalRecordMode(true);
        talk.getVoiceTalkTopic(kVoiceTalk);
        feed.feed(QString::fromLatin1(VoiceTalkRequests::kTopicDetailPath), kVoiceTalkTopic);
        talk.receiveSignalMsg(QJsonObject{{"typeCode", 5}});
        feed.feed(QString::fromLatin1(VoiceTalkRequests::kAnswerSavePath), body);
    },
};
constexpr size_t kReaderCount = sizeof(kReaders) / sizeof(kReaders[0]);

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzApp::withoutLeakChecksPerInput(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    FuzzApp::ensure();
    static SchoolReplyFeed *feed = new SchoolReplyFeed; // lives until the process ends
    static QWidget *room = [] {
        auto *widget = new QWidget; // lives until the process ends
        widget->resize(1280, 720);
        for (const char *name : {"classId", "courseId", "diyLessonId", "lessonId", "qvzStudentId", "ryId", "roomId"})
            qApp->setProperty(name, QStringLiteral("7"));
        return widget;
    }();
    qApp->setProperty("lessonGoldNum", 10);
    kReaders[data[0] % kReaderCount](*feed, *room, QByteArray(reinterpret_cast<const char *>(data + 1), int(size - 1)));
    FuzzApp::drain();
    return 0;
}
