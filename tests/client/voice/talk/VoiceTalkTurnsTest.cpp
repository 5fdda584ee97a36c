// The talk's lines and pairing (VoiceTalkTurns) as the server's messages
// move them, through the controller in a live talk: repeated, malformed,
// out-of-range and late messages change nothing.

#include "VoiceTalkSession.h"

#include "QtTestHelpers.h"

using testsupport::waitUntil;
using voicetalktest::VoiceTalkSession;

// A pairing again (the same, a malformed one, one that leaves the student
// alone) while the talk runs and a settlement sent twice: the talk stays on
// its line, the student stays paired and the talk is settled once.
TEST_F(VoiceTalkSession, APairingAgainAndASecondSettlementChangeNothing)
{
    ASSERT_TRUE(startLiveTalk(false));
    log->clear();
    QJsonObject malformed = pairing();
    malformed.insert("players", "1");
    malformed.insert("opponentPlayers", QJsonObject{{"playerId", "2"}});
    QJsonObject alone = pairing(true);
    alone.insert("liveId", "temp-2");
    for (const QJsonObject &message : {pairing(), malformed, alone})
        controller->receiveSignalMsg(message);
    EXPECT_EQ(controller->currentIndex(), 0);
    EXPECT_EQ(items->count(), 1);
    EXPECT_FALSE(controller->isSingle());
    EXPECT_EQ(controller->opponentId(), "2");
    EXPECT_EQ(toasts->count(), 0);
    EXPECT_EQ(groupCalls(), QStringList());

    controller->receiveSignalMsg({{"typeCode", 5}});
    controller->receiveSignalMsg({{"typeCode", 5}});
    ASSERT_TRUE(waitUntil([&] { return savesFor("") == 1; }));
    EXPECT_FALSE(waitUntil([&] { return savesFor("") > 1; }, 500));
}

// Turns whose "sort" is no line of the four and partner's scores that are
// no whole number within 0..100 are dropped; later good ones still act.
TEST_F(VoiceTalkSession, TurnsAndScoresOutsideTheirRangeAreDropped)
{
    ASSERT_TRUE(startLiveTalk(false));
    const QJsonValue badSorts[] = {2147483648.0, 4294967298.0,     1e300,        -1e300, 0, 5, 2.5,
                                   "2x",         QJsonValue::Null, QJsonArray{2}};
    for (const QJsonValue &sort : badSorts)
        controller->receiveSignalMsg({{"typeCode", 4}, {"sort", sort}});
    EXPECT_EQ(controller->currentIndex(), 0);
    EXPECT_EQ(items->count(), 1);
    controller->receiveSignalMsg({{"typeCode", 6}, {"sort", "2"}});
    EXPECT_EQ(controller->currentIndex(), 1);

    const QJsonValue badScores[] = {101, -1, 1e300, 82.5, QString(5000, QLatin1Char('9')), "很好", true};
    for (const QJsonValue &score : badScores)
        controller->receiveSignalMsg({{"typeCode", 2}, {"score", score}, {"sentenceId", "vt-s2"}});
    EXPECT_EQ(scores->count(), 0);
    // A sentence id beyond 64 bits is no id.
    controller->receiveSignalMsg({{"typeCode", 2}, {"score", "100"}, {"sentenceId", 1e300}});
    ASSERT_EQ(scores->count(), 1);
    EXPECT_EQ(scores->at(0).at(0).toString(), "100");
    EXPECT_EQ(scores->at(0).at(1).toString(), "");
}

// Once a talk is over (it closed itself, or the student closed it), the
// server's late messages of it act on nothing: its settlement message saves
// no empty settlement, and its pairing does not pair the next talk.
TEST_F(VoiceTalkSession, MessagesAfterTheTalkClosedActOnNothing)
{
    ASSERT_TRUE(startLiveTalk(false));
    controller->clearData(true);
    ASSERT_TRUE(waitUntil([&] { return !bodies(kNotice).isEmpty(); }));
    const int saves = bodies(kSave).size();
    controller->receiveSignalMsg({{"typeCode", 5}});
    controller->receiveSignalMsg({{"typeCode", 2}, {"score", "92"}, {"sentenceId", "vt-s2"}});
    controller->receiveSignalMsg(pairing());
    EXPECT_FALSE(waitUntil([&] { return bodies(kSave).size() > saves; }, 800)) << "a talk that is over was settled";
    EXPECT_EQ(scores->count(), 0);

    // The next talk waits for its own pairing before it shows or joins.
    log->clear();
    const int shown = topics->count();
    controller->getVoiceTalkTopic(exercise());
    ASSERT_TRUE(waitUntil([&] { return controller->topicData().contains("topicList"); }));
    EXPECT_EQ(topics->count(), shown);
    EXPECT_TRUE(groupCalls().filter("initTempLiveEngine").isEmpty());
    controller->receiveSignalMsg(pairing());
    EXPECT_EQ(topics->count(), shown + 1);
    EXPECT_EQ(groupCalls().filter("initTempLiveEngine").size(), 1);
}

// A message whose kind or partner has a fraction names no kind and nobody:
// typeCode 4.6 does not settle the talk, 4.2 moves no line, and a quit of
// partner 2.5 leaves the student paired with partner 2.
TEST_F(VoiceTalkSession, AFractionNamesNoKindAndNoPartner)
{
    ASSERT_TRUE(startLiveTalk(false));
    const QJsonObject fractions[] = {
        {{"typeCode", 4.6}},
        {{"typeCode", "5.0"}},
        {{"typeCode", 4.2}, {"sort", 2}},
        {{"typeCode", 3.0000001}, {"opponentQvzStudentId", "2"}},
        {{"typeCode", 3}, {"opponentQvzStudentId", 2.5}},
        {{"typeCode", 3}, {"opponentQvzStudentId", "2.5"}},
    };
    for (const QJsonObject &message : fractions)
        controller->receiveSignalMsg(message);
    EXPECT_FALSE(waitUntil([&] { return savesFor("") > 0; }, 800)) << "a kind of 4.6 settled the talk";
    EXPECT_EQ(controller->currentIndex(), 0);
    EXPECT_FALSE(controller->isSingle());
    EXPECT_EQ(controller->opponentId(), "2");

    // The whole ones still act.
    controller->receiveSignalMsg({{"typeCode", 4}, {"sort", 2}});
    EXPECT_EQ(controller->currentIndex(), 1);
    controller->receiveSignalMsg({{"typeCode", 3}, {"opponentQvzStudentId", 2}});
    EXPECT_TRUE(controller->isSingle());
}
