// The replay window's cards and pop-ups with their requests going to the
// local school server: the vote, the recommendation, the red packet, the
// pop-ups read in the usual and the smallest window, and a window deleted
// during a card's request.
#include "ReplayRoomTest.h"

using namespace replayroomtest;

namespace {

TEST_F(ReplayRoomTest, AVoteOpensItsCardOnTheVideoAndAnEmptyTemplateOnlyCounts)
{
    showLesson(302);
    QSignalSpy dots(window.get(), &ReplayRoom::sigAddDot);
    window->onPlaybackMsg(1000005, recorded(1000005, {{"interactLogId", 55}, {"templateCode", ""}}));
    ASSERT_EQ(dots.size(), 1);
    EXPECT_EQ(dots.at(0).at(0).toString(), "KWOZXJSDZXZB_82");
    const QJsonObject dot = QJsonDocument::fromJson(dots.at(0).at(1).toString().toUtf8()).object();
    EXPECT_EQ(dot.value("interactLogId"), "55");
    EXPECT_EQ(dot.value("ryid"), "ry-7");
    EXPECT_EQ(window->answerWidget(), nullptr);

    window->onPlaybackMsg(
        1000005,
        recorded(1000005, {{"interactLogId", 56}, {"templateCode", "VOTE_TEMPLATE_3"}, {"questionId", "q-1"}}));
    NormalAnswerWidget *card = window->answerWidget();
    ASSERT_NE(card, nullptr);
    const QRect video = window->activeRoom()->getVideoRect();
    EXPECT_EQ(card->geometry(), video);
    EXPECT_TRUE(card->isVisible());

    // A second vote replaces the card; the vote end replaces it by the
    // statistics over the main area.
    QPointer<NormalAnswerWidget> first = card;
    window->onPlaybackMsg(1000005, recorded(1000005, {{"interactLogId", 57}, {"templateCode", "VOTE_TEMPLATE_1"}}));
    EXPECT_FALSE(first);
    window->onPlaybackMsg(1000006, recorded(1000006, {{"interactLogId", 57}}));
    EXPECT_EQ(window->answerWidget(), nullptr);
    ASSERT_NE(window->voteResultWidget(), nullptr);
    EXPECT_EQ(window->voteResultWidget()->size(), window->mainBackWidget()->size());
}

// The replay's pop-ups (the cards and the exit confirmation), in the sit and
// the stand layout of the plain and the cartoon room, in a window of the
// usual size, of the smallest and of a full-HD screen, with the tools
// called up over them: each is pictured, lies inside the window (a card of
// the courseware inside the courseware's picture), each of its controls
// takes a click at its centre, and each of its texts reads. A card open
// while the window grows follows the courseware. The recording is 4:3, as
// a teacher's camera is: in the 16:9 stand layouts it is drawn with margins
// at its sides, and the cards lie on the picture, not on the margins.
TEST_F(ReplayRoomTest, PopUpsReadInTheUsualAndTheSmallestWindow)
{
    ASSERT_TRUE(sim.addRoute(postRoute("user/live/interact/gold/status", {{"success", true}, {"data", false}})));
    ASSERT_TRUE(playRecording(QSize(160, 120)));
    PlayerWrapper::instance()->getPlayBack()->SetPlayPause();
    const struct
    {
        const char *name;
        std::function<QWidget *(ReplayRoom &)> open;
        bool onCourseware;
    } popUps[] = {
        {"vote",
         [](ReplayRoom &w) -> QWidget * {
             w.onPlaybackMsg(1000005, recorded(1000005, {{"interactLogId", 56},
                                                         {"templateCode", "VOTE_TEMPLATE_3"},
                                                         {"questionId", "q-1"}}));
             return w.answerWidget();
         },
         true},
        {"voteResult",
         [](ReplayRoom &w) -> QWidget * {
             w.onPlaybackMsg(1000006, recorded(1000006, {{"interactLogId", 57}}));
             return w.voteResultWidget();
         },
         false},
        {"redPacket",
         [](ReplayRoom &w) -> QWidget * {
             w.onPlaybackMsg(1000007, recorded(1000007, {{"interactLogId", 61}, {"roomId", 880001}}));
             return w.redPacketWidget();
         },
         false},
        {"courseRecommendation",
         [](ReplayRoom &w) -> QWidget * {
             w.onPlaybackMsg(1000105, recorded(1000105, {{"courseId", 1}}));
             return w.courseRecommendWidget();
         },
         true},
        {"exerciseLoading",
         [](ReplayRoom &w) -> QWidget * {
             w.onPlaybackMsg(1000101, recorded(1000101, {{"topicType", 1},
                                                         {"layoutId", 1},
                                                         {"interactType", 2},
                                                         {"exciseId", "q-1"},
                                                         {"exciseLogId", "e-1"},
                                                         {"source", 1}}));
             return w.loadingPage();
         },
         false},
        {"exitConfirmation",
         [](ReplayRoom &w) -> QWidget * {
             w.slotBackClicked();
             return w.exitConfirmPop();
         },
         false},
    };
    const QString shots = QString::fromUtf8(KWO_REPLAY_SCREENSHOTS);
    QDir().mkpath(shots);
    makeStyledWindow();
    window->setMinimumSize(0, 0);
    // The courseware's picture in the window: the 4:3 recording fills a sit
    // layout's courseware host, and is as high as a stand layout's host.
    const auto courseware = [this]() {
        RoomLayout *layout = window->activeRoom()->current();
        QWidget *host = nullptr;
        bool stand = true;
        if (auto *sit = qobject_cast<ReplaySitLayout *>(layout)) {
            host = sit->coursewareHost();
            stand = false;
        } else if (auto *normal = qobject_cast<ReplayNormalStandRoom *>(layout)) {
            host = normal->videoHost();
        } else if (auto *cartoon = qobject_cast<ReplayCartoonStandRoom *>(layout)) {
            host = cartoon->videoHost();
        }
        if (!host)
            return QRect();
        const QRect area(host->mapTo(window.get(), QPoint(0, 0)), host->size());
        if (!stand)
            return area;
        const int width = area.height() * 4 / 3;
        return QRect(area.x() + (area.width() - width) / 2, area.y(), width, area.height());
    };
    const auto closeAll = [this]() {
        for (QWidget *card : std::initializer_list<QWidget *>{window->answerWidget(), window->voteResultWidget(),
                                                              window->redPacketWidget(),
                                                              window->courseRecommendWidget(), window->loadingPage()})
            delete card;
        if (window->exitConfirmPop())
            window->exitConfirmPop()->hide();
    };
    const auto check = [&](QWidget *opened, bool onCourseware, const QString &picture) {
        // The tools called up by the mouse.
        moveMouse(window.get(), QPoint(300, 300));
        QApplication::processEvents();
        const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(shot.save(shots + QStringLiteral("/popUp-%1.png").arg(picture)));
        const QRect place(opened->mapTo(window.get(), QPoint(0, 0)), opened->size());
        EXPECT_TRUE(window->rect().contains(place))
            << place.x() << "," << place.y() << " " << place.width() << "x" << place.height();
        const QStringList placed = testsupport::placementFaults(window.get(), opened,
                                                                onCourseware ? courseware() : QRect());
        EXPECT_TRUE(placed.isEmpty()) << placed.join('\n').toStdString();
        const QStringList faults = testsupport::legibilityFaults(opened, shot.copy(place), 1.9);
        EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        if (opened == window->exitConfirmPop())
            return;
        // A pointer that comes to the back button's place (the title shows
        // under it) and clicks there reaches the back button: the exit
        // confirmation comes.
        const QWidget *back = window->title()->backButton();
        const QPoint backPlace = window->mainBackWidget()->mapTo(window.get(),
                                                                 back->mapTo(window->title(), back->rect().center()));
        QTest::mouseMove(window->windowHandle(), window->rect().center());
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, backPlace);
        QApplication::processEvents();
        const QWidget *hit = window->childAt(backPlace);
        EXPECT_TRUE(window->exitConfirmPop() && window->exitConfirmPop()->isVisible())
            << "a click at the back button's place reaches " << (hit ? hit->metaObject()->className() : "nothing")
            << " " << (hit ? hit->objectName().toStdString() : std::string());
        if (window->exitConfirmPop())
            window->exitConfirmPop()->hide();
    };
    const auto laidOut = [&] {
        return waitUntil([&] {
            QApplication::processEvents();
            return !courseware().isEmpty() && window->rect().contains(courseware());
        });
    };
    // The plain and the cartoon rooms.
    const struct
    {
        const char *first;
        int second;
        int cartoon;
    } layouts[] = {{"sit", 302, 0}, {"stand", 303, 0}, {"cartoonSit", 302, 1}, {"cartoonStand", 303, 1}};
    for (const auto &layout : layouts) {
        for (const QSize size : {QSize(1434, 810), QSize(1024, 718), QSize(1920, 1080)}) {
            const QString tag =
                QStringLiteral("%1-%2x%3").arg(QLatin1String(layout.first)).arg(size.width()).arg(size.height());
            SCOPED_TRACE(tag.toStdString());
            window->resize(size);
            showLesson(layout.second, layout.cartoon);
            window->resize(size);
            ASSERT_TRUE(laidOut());
            for (const auto &popUp : popUps) {
                SCOPED_TRACE(popUp.name);
                closeAll();
                QPointer<QWidget> opened = popUp.open(*window);
                ASSERT_TRUE(opened);
                ASSERT_TRUE(waitUntil([&] { return opened && opened->isVisible(); }, 20000));
                check(opened, popUp.onCourseware, QStringLiteral("%1-%2").arg(QLatin1String(popUp.name), tag));
            }
            closeAll();
        }
        // The smallest window grown to a full-HD screen with the vote card
        // open.
        SCOPED_TRACE(std::string(layout.first) + " grown with the card open");
        window->resize(1024, 718);
        ASSERT_TRUE(laidOut());
        QPointer<QWidget> card = popUps[0].open(*window);
        ASSERT_TRUE(card && waitUntil([&] { return card->isVisible(); }));
        window->resize(1920, 1080);
        QApplication::processEvents();
        EXPECT_EQ(QRect(card->mapTo(window.get(), QPoint(0, 0)), card->size()), courseware())
            << "the card stays where the courseware was";
        check(card, true, QStringLiteral("vote-%1-grown").arg(QLatin1String(layout.first)));
        closeAll();
        window->hide();
    }
}

// A card open when the recording's picture changes its proportions (the
// player learns a stream's size after it opened, and the next stream may
// differ) moves onto the new picture.
TEST_F(ReplayRoomTest, TheRecommendationFollowsThePictureWhenItsProportionsChange)
{
    ASSERT_TRUE(playRecording(QSize(320, 180)));
    window->setMinimumSize(0, 0);
    window->resize(1434, 810);
    showLesson(303, 1);
    window->resize(1434, 810);
    auto *stand = qobject_cast<ReplayCartoonStandRoom *>(window->activeRoom()->current());
    ASSERT_NE(stand, nullptr);
    QWidget *host = stand->videoHost();
    const auto hostRect = [&] { return QRect(host->mapTo(window->mainBackWidget(), QPoint(0, 0)), host->size()); };
    ASSERT_TRUE(waitUntil([&] {
        QApplication::processEvents();
        return window->rect().contains(hostRect());
    }));
    window->onPlaybackMsg(1000105, recorded(1000105, {{"courseId", 1}}));
    QPointer<ACourseRecommendWidget> card = window->courseRecommendWidget();
    ASSERT_TRUE(card);
    // The 16:9 picture fills the host.
    EXPECT_LE(qAbs(card->x() - (hostRect().x() + 20)), 1) << card->x() << " in " << hostRect().x();

    ASSERT_TRUE(playRecording(QSize(160, 120)));
    const QRect area = hostRect();
    const int pictureX = area.x() + (area.width() - area.height() * 4 / 3) / 2;
    EXPECT_TRUE(waitUntil([&] {
        QApplication::processEvents();
        return card && card->x() == pictureX + 20;
    })) << (card ? card->x() : -1)
        << " for a picture at " << pictureX;
    EXPECT_EQ(card->y(), area.y() + area.height() - card->height() - 100);
}

TEST_F(ReplayRoomTest, CardsPassTheirKickOffOn)
{
    ASSERT_TRUE(sim.addRoute(
        postRoute("user/live/interact/vote/stat", {{"success", false}, {"code", "FAIL"}, {"errorCode", "1006"}})));
    showLesson(302);
    QSignalSpy kicked(window.get(), &ReplayRoom::signalUserKickOff);
    window->onPlaybackMsg(1000006, recorded(1000006, {{"interactLogId", 58}}));
    ASSERT_TRUE(testsupport::waitForSignal(kicked, 10000));
    EXPECT_EQ(kicked.at(0).at(0).toString(), "1006");
}

TEST_F(ReplayRoomTest, TheRecommendationEndClosesItsCard)
{
    showLesson(302);
    window->onPlaybackMsg(1000105, recorded(1000105, {{"courseId", 1}}));
    QPointer<ACourseRecommendWidget> card = window->courseRecommendWidget();
    ASSERT_TRUE(card);
    window->onPlaybackMsg(1000106, recorded(1000106, {{"courseId", 1}}));
    EXPECT_FALSE(card);
    EXPECT_EQ(window->courseRecommendWidget(), nullptr);
}

TEST_F(ReplayRoomTest, DeletingTheWindowDuringACardRequestAndARunningTimerEndsCleanly)
{
    ASSERT_TRUE(
        sim.addRoute(postRoute("user/live/interact/vote/stat", {{"success", true}, {"data", QJsonObject()}}, 300)));
    showLesson(302);
    window->onPlaybackMsg(1000006, recorded(1000006, {{"interactLogId", 59}}));
    window->onPlaybackMsg(1000007, recorded(1000007, {{"interactLogId", "p-2"}}));
    window->onPlaybackMsg(1000105, recorded(1000105, {}));
    window->setToolsVisible(true);
    ASSERT_TRUE(window->hideToolTimer()->isActive());
    QSignalSpy answered(http->getObject(), SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)));
    window.reset();
    // The answers arrive after the window went.
    ASSERT_TRUE(waitUntil([&] {
        for (const QList<QVariant> &reply : answered)
            if (reply.at(0).toString().contains("vote/stat"))
                return true;
        return false;
    }));

    // The player and its toolbar outlive the window, and serve the next one.
    ASSERT_NE(toolBar(), nullptr);
    EXPECT_EQ(toolBar()->parentWidget(), nullptr);
    window = std::make_unique<ReplayRoom>(nullptr);
    showLesson(302);
    EXPECT_EQ(toolBar()->parentWidget(), window->mainBackWidget());
}

TEST_F(ReplayRoomTest, ARedPacketAsksForItsGoldInReplayModeAndShowsOnTheAnswer)
{
    ASSERT_TRUE(sim.addRoute(postRoute("user/live/interact/gold/status", {{"success", true}, {"data", false}})));
    showLesson(302);
    QSignalSpy dots(window.get(), &ReplayRoom::sigAddDot);
    window->onPlaybackMsg(1000007, recorded(1000007, {{"interactLogId", 61}, {"roomId", 880001}}));
    EXPECT_EQ(qApp->property("packetInteractLogId").toString(), "61");
    EXPECT_EQ(qApp->property("packetRoomId").toString(), "880001");
    ARedPacketWidget *card = window->redPacketWidget();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->playType(), 2);
    EXPECT_EQ(card->geometry(), QRect(QPoint(0, 0), window->mainBackWidget()->size()));
    ASSERT_EQ(dots.size(), 1);
    EXPECT_EQ(dots.at(0).at(0).toString(), "KWOZXJSDZXZB_84");
    EXPECT_EQ(QJsonDocument::fromJson(dots.at(0).at(1).toString().toUtf8()).object().value("interactLogId"), "61");

    ASSERT_TRUE(waitUntil([&] { return card->isVisible(); }));
    // A window smaller than the screen keeps a margin round its main area;
    // on a resize the card takes the window's size less the margin, 5 px in.
    window->setMinimumSize(0, 0);
    window->resize(700, 500);
    EXPECT_EQ(window->mainBackWidget()->geometry(), QRect(5, 5, 690, 490));
    EXPECT_EQ(card->geometry(), QRect(5, 5, 690, 490));
    const QJsonArray asked = testsupport::jsonArray(
        sim.requests((kBase + "user/live/interact/gold/status").toStdString()));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(testsupport::jsonObject(asked.at(0).toObject().value("body").toString().toStdString()).value("logId"),
              "61");
}

} // namespace
