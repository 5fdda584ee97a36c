// The talk's topic request (VoiceTalkSchool) among the other answers on its
// path, through the controller against the local school server.

#include "VoiceTalkSession.h"

#include "QtTestHelpers.h"

#include "voice/score/AVoiceScoreDataController.h"
#include "voice/talk/VoiceTalkRequests.h"

#include <kwonetwork/IKWOHttpOperator.h>
#include <kwonetwork/KWONetworkCenter.h>

#include <QJsonDocument>

using testsupport::waitUntil;
using voicetalktest::VoiceTalkSession;

// The voice score asks for its topic on the talk's path, and the topic of
// a talk that ended may be answered after the next one began: a talk sets
// up only the topic that its own request asked for.
TEST_F(VoiceTalkSession, ATalkTakesOnlyTheTopicOfItsOwnRequest)
{
    QSignalSpy answers(KWONetworkCenter::getInstance()->getIKWOHttpOperator()->getObject(),
                       SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)));
    const auto topicAnswers = [&] {
        int count = 0;
        for (const QList<QVariant> &args : answers)
            count += args.at(0).toString().contains(QLatin1String(VoiceTalkRequests::kTopicDetailPath)) ? 1 : 0;
        return count;
    };
    const auto lineIds = [&] {
        QStringList ids;
        for (const QJsonValue &line : controller->topicData().value("topicList").toArray())
            ids << line.toObject().value("id").toString();
        return ids;
    };
    const QStringList ownLines{"vt-s1", "vt-s2", "vt-s3", "vt-s4"};

    // The talk's own topic comes late; the voice score's, asked for after
    // it, comes first.
    ASSERT_TRUE(addLateTopic("vt-topic-1", 2000));
    controller->getVoiceTalkTopic(exercise());
    AVoiceScoreDataController score;
    score.requestInteractDetail({{"exciseId", "vs-topic-9"}, {"source", 3}, {"exciseLogId", "log-9"}});
    ASSERT_TRUE(waitUntil([&] { return topicAnswers() == 1; }));
    ASSERT_FALSE(QJsonDocument(answers.at(0).at(1).toJsonObject()).toJson().contains("vt-s1"))
        << "the talk's topic came before the voice score's";
    EXPECT_FALSE(controller->topicData().contains("topicList")) << "the voice score's topic set the talk up";
    ASSERT_TRUE(waitUntil([&] { return topicAnswers() == 2; }));
    EXPECT_EQ(lineIds(), ownLines);
    controller->clearData(false);

    // A talk ends while its topic is on the way; the next talk has its own
    // when the first one's comes.
    answers.clear();
    ASSERT_TRUE(addLateTopic("vt-topic-old", 2000, {QJsonObject{{"id", "old-s1"}, {"roleCode", 1}}}));
    controller->getVoiceTalkTopic(exercise("vt-topic-old"));
    controller->clearData(false);
    ASSERT_TRUE(startLiveTalk(false));
    ASSERT_TRUE(waitUntil([&] { return topicAnswers() == 2; }));
    ASSERT_TRUE(QJsonDocument(answers.at(1).at(1).toJsonObject()).toJson().contains("old-s1"))
        << "the ended talk's topic came before the new one's";
    EXPECT_EQ(lineIds(), ownLines) << "the ended talk's topic replaced the new one's";
    EXPECT_EQ(topics->count(), 1);
    EXPECT_EQ(controller->currentIndex(), 0);
}
