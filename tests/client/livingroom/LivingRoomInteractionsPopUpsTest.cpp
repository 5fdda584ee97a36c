// The classroom window's pop-ups at the window sizes a student uses, in the
// stand and the sit layout: each lies in the window (on the courseware where
// it belongs there), is pictured and reads.
#include "EvaluationPopUp.h"
#include "LivingRoomInteractionsTest.h"

#include <QDir>

namespace {

using namespace livingroominteractions;

TEST_F(LivingRoomInteractionsTest, PopUpsReadInTheUsualAndTheSmallestWindow)
{
    struct PopUp
    {
        const char *name;
        std::function<QWidget *(LivingRoom &)> open;
        // Whether what the pop-up asked the school server for is in.
        std::function<bool(QWidget *)> ready;
        // Placed on the courseware (the others cover the whole room).
        bool onCourseware;
    };
    const QJsonObject vote{{"interactLogId", "880123456789"}, {"templateCode", "VOTE_TEMPLATE_3"}, {"questionId", 5}};
    const std::function<bool(QWidget *)> shown = [](QWidget *) { return true; };
    const std::function<bool(QWidget *)> praiseListed = [](QWidget *w) {
        auto *board = static_cast<APraiseWidget *>(w);
        return board->praiseEffect()->isVisible() && board->showAnimation()->state() == QAbstractAnimation::Stopped;
    };
    // The board of either skin over this window's video (its lesson is not
    // a cartoon one: the skin is only lent to choose the board).
    const auto praise = [](int skin) {
        return [skin](LivingRoom &w) -> QWidget * {
            Access::setSkin(w, skin);
            Access::praiseStart(w);
            Access::setSkin(w, 1);
            Access::praise(w)->setGeometry(w.videoRect());
            return Access::praise(w);
        };
    };
    const PopUp popUps[] = {
        {"vote",
         [&](LivingRoom &w) -> QWidget * {
             w.onVoteStart(vote);
             return Access::answer(w);
         },
         shown, true},
        {"voteResult",
         [&](LivingRoom &w) -> QWidget * {
             w.onVoteStart(vote);
             Access::answer(w)->onSubmitBtnClicked("B");
             Access::voteEnd(w, QJsonObject{{"interactLogId", "880123456789"}});
             return Access::voteResult(w);
         },
         shown, false},
        {"praiseBoard", praise(1), praiseListed, true},
        {"cartoonPraiseBoard", praise(0), praiseListed, true},
        {"redPacket",
         [](LivingRoom &w) -> QWidget * {
             Access::redPacket(w, QJsonObject{{"interactLogId", 4401}, {"roomId", 770001}});
             return Access::redPacketWidget(w);
         },
         shown, false},
        {"courseRecommendation",
         [](LivingRoom &w) -> QWidget * {
             Access::recommend(w);
             return Access::recommendCard(w);
         },
         shown, true},
        {"evaluation", openEvaluationPopUp, shown, false},
        {"signIn",
         [](LivingRoom &w) -> QWidget * {
             qApp->setProperty("signCloseTime", QDateTime::currentMSecsSinceEpoch() + 600000);
             Access::sign(w);
             return Access::signIn(w);
         },
         shown, false},
    };
    // The praise board lists a class, the student among them.
    QJsonArray praised;
    const char *const names[] = {"林小溪", "周小舟", "欧阳思思", "王一", "李明明", "张三丰", "赵子龙龙", "钱多多"};
    for (int i = 0; i < 8; ++i)
        praised.append(QJsonObject{{"qvzStudentId", i == 0 ? "7" : QString::number(100 + i)},
                                   {"studentName", QString::fromUtf8(names[i])}});
    const QString artefacts = QString::fromUtf8(KWO_LIVING_ROOM_SCREENSHOTS);
    QDir().mkpath(artefacts);
    // The courseware's picture in the window: the sit layout's courseware
    // tile, the stand layout's one video.
    const auto courseware = [this]() {
        RoomLayout *layout = window->normalRoom()->current();
        const char *name = qobject_cast<NormalSitRoom *>(layout) ? "m_coursewareVideoWidget" : "m_teacherVideoWidget";
        const QWidget *picture = layout->findChild<QWidget *>(QLatin1String(name));
        return picture ? QRect(picture->mapTo(window.get(), QPoint(0, 0)), picture->size()) : QRect();
    };
    // A new window at that size for the lesson, laid out.
    const auto openAt = [&](const QSize &size) {
        window = std::make_unique<LivingRoom>(nullptr);
        window->setController(controller.get());
        window->resize(size);
        window->resetUi();
        window->show();
        return waitUntil([&] {
            QApplication::processEvents();
            return !courseware().isEmpty() && window->rect().contains(courseware());
        });
    };
    const auto check = [&](QWidget *opened, bool onCourseware, const QString &picture) {
        QApplication::processEvents();
        const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        shot.save(artefacts + QStringLiteral("/popUp-%1.png").arg(picture));
        const QRect place(opened->mapTo(window.get(), QPoint(0, 0)), opened->size());
        EXPECT_TRUE(window->rect().contains(place)) << "runs out of the window: " << place.x() << "," << place.y()
                                                    << " " << place.width() << "x" << place.height();
        const QStringList placed = testsupport::placementFaults(window.get(), opened,
                                                                onCourseware ? courseware() : QRect());
        EXPECT_TRUE(placed.isEmpty()) << placed.join('\n').toStdString();
        // White on white or grey on light grey is lost; the lesson's
        // green and orange with white text (about 2 to 2.6) are its look.
        const QStringList faults = testsupport::legibilityFaults(opened, shot.copy(place), 1.9);
        EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    };
    for (const auto &layout : {std::make_pair("stand", 303), std::make_pair("sit", 302)}) {
        ASSERT_TRUE(g_sim->resetRoutes());
        ASSERT_TRUE(g_sim->addRoute(
            postRoute("user/live/praise/getPraiseList", ok(QJsonObject{{"praiseStudentDtoList", praised},
                                                                       {"encourage", "恭喜入榜，再接再厉哦"},
                                                                       {"timeInterval", 60000}}))));
        // A controller of its own for each lesson.
        window.reset();
        controller = std::make_unique<LivingRoomController>();
        controller->setHttpOperator(KWONetworkCenter::getInstance()->getIKWOHttpOperator());
        window = std::make_unique<LivingRoom>(nullptr);
        window->setController(controller.get());
        open(false, layout.second);
        for (const QSize size : {QSize(1434, 810), QSize(1024, 718), QSize(1920, 1080)}) {
            const QString tag =
                QStringLiteral("%1-%2x%3").arg(QLatin1String(layout.first)).arg(size.width()).arg(size.height());
            SCOPED_TRACE(tag.toStdString());
            ASSERT_TRUE(openAt(size));
            for (const PopUp &popUp : popUps) {
                SCOPED_TRACE(popUp.name);
                window->closeAllInteractWidgets(true);
                QPointer<QWidget> opened = popUp.open(*window);
                ASSERT_TRUE(opened);
                ASSERT_TRUE(waitUntil([&] { return opened && opened->isVisible() && popUp.ready(opened); }, 20000));
                check(opened, popUp.onCourseware, QStringLiteral("%1-%2").arg(QLatin1String(popUp.name), tag));
            }
            window->closeAllInteractWidgets(true);
        }
        // The smallest window grown to a full-HD screen with the vote card
        // open: the card follows the courseware.
        SCOPED_TRACE(std::string(layout.first) + " grown with the card open");
        ASSERT_TRUE(openAt(QSize(1024, 718)));
        QPointer<QWidget> card = popUps[0].open(*window);
        ASSERT_TRUE(card && waitUntil([&] { return card->isVisible(); }));
        window->resize(1920, 1080);
        ASSERT_TRUE(waitUntil(
            [&] {
                QApplication::processEvents();
                return card && courseware().width() > 1000
                       && courseware() == QRect(card->mapTo(window.get(), QPoint(0, 0)), card->size());
            },
            5000))
            << "the card stays where the courseware was";
        check(card, true, QStringLiteral("vote-%1-grown").arg(QLatin1String(layout.first)));
        window->closeAllInteractWidgets(true);
    }
}

} // namespace
