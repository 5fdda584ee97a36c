// The cartoon rooms' pop-ups that stay, and go, as a lesson moves on: an
// invitation to talk under the cards that follow it, the pushed homework
// under the team result and at its collection, and the click check itself.
#include "CartoonPopUps.h"

#include "ScreenShot.h"
#include "XPointer.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>

namespace {

using namespace cartoonpopups;

// An invitation to talk that the student has not answered stays above the
// cards that come after it (the course recommendation, the team result):
// a click on 同意 reaches it, and the title's back button still takes its
// click. Nobody is left to talk with after class off: it goes then.
TEST_F(CartoonPopUps, AnUnansweredInvitationStaysWithinReachUntilClassOff)
{
    ASSERT_TRUE(enterGroupClass());
    for (const QSize size : {QSize(1434, 810), QSize(1024, 718), QSize(1920, 1080)}) {
        SCOPED_TRACE(size.width());
        ASSERT_TRUE(openAt(size));
        send(1000039, QJsonObject{{"qvzStudentId", "1"}});
        QWidget *invitation = findShown(*window, "speakInvitePop");
        ASSERT_TRUE(invitation);
        send(1000105, QJsonObject{{"courseId", 9004}});
        ASSERT_TRUE(waitUntil([&] {
            auto *card = window->mainBackWidget()->findChild<ACourseRecommendWidget *>();
            return card && card->isVisible();
        }));
        ASSERT_TRUE(openTeamResult());
        const QStringList faults = testsupport::placementFaults(window.get(), invitation);
        EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        EXPECT_TRUE(backButtonFaults(QStringLiteral("invitationUnderCards-%1x%2").arg(size.width()).arg(size.height()))
                        .isEmpty());
        closeAll();
    }
    send(1000039, QJsonObject{{"qvzStudentId", "1"}});
    ASSERT_TRUE(findShown(*window, "speakInvitePop"));
    send(1000002, QJsonObject());
    EXPECT_FALSE(findShown(*window, "speakInvitePop")) << "the invitation is still up after class off";
}

// An unanswered invitation to talk and a pop-up that comes after it, at
// each window size: the invitation stays within reach and leaves the other
// pop-up's controls to the pointer (the team result's chest, the evaluation
// card's buttons and tags). On an X server (run so by LivingRoomTest), real
// pointer clicks open the chest and reach the card and the invitation.
TEST_F(CartoonPopUps, TheInvitationLeavesTheOtherPopUpsControlsToThePointer)
{
    ASSERT_TRUE(enterGroupClass());
    const bool onXServer = QGuiApplication::platformName() == QLatin1String("xcb");
    const QByteArray shots = qgetenv("KWO_LIVING_ROOM_SHOT");
    const auto clickAt = [](QWidget *w) {
        testsupport::XPointer pointer;
        const QPoint centre = w->mapToGlobal(w->rect().center());
        return pointer.ok() && pointer.click(centre.x(), centre.y());
    };
    for (const QSize size : {QSize(1434, 810), QSize(1024, 718), QSize(1920, 1080)}) {
        const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        SCOPED_TRACE(tag.toStdString());
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        window->move(qMax(0, (screen.width() - size.width()) / 2), qMax(0, (screen.height() - size.height()) / 2));
        ASSERT_TRUE(openAt(size));
        const auto invite = [&] {
            send(1000039, QJsonObject{{"qvzStudentId", "1"}});
            return findShown(*window, "speakInvitePop");
        };
        const auto check = [&](QWidget *other, const QString &name) {
            QApplication::processEvents();
            if (onXServer)
                testsupport::settleExposed(window.get());
            if (!shots.isEmpty())
                window->grab().save(QString::fromLocal8Bit(shots) + "/invitationWith-" + name + "-" + tag + ".png");
            QWidget *invitation = findShown(*window, "speakInvitePop");
            EXPECT_TRUE(invitation) << "the invitation went";
            QStringList faults = testsupport::placementFaults(window.get(), other);
            if (invitation)
                faults << testsupport::placementFaults(window.get(), invitation);
            EXPECT_TRUE(faults.isEmpty()) << name.toStdString() << ": " << faults.join('\n').toStdString();
        };

        ASSERT_TRUE(invite());
        APkEndWidget *result = openTeamResult();
        ASSERT_TRUE(result);
        check(result->resultPage(), QStringLiteral("teamResult"));
        if (onXServer) {
            QSignalSpy opened(result->resultPage(), &APkResultWidget::sigGoldBoxOpened);
            for (int i = 0; i < 9 && opened.isEmpty(); ++i) {
                ASSERT_TRUE(clickAt(result->resultPage()->goldBox()));
                waitUntil([&] { return !opened.isEmpty(); }, 300);
            }
            EXPECT_EQ(opened.count(), 1) << "the chest did not open";
        }
        closeAll();

        ASSERT_TRUE(invite());
        QWidget *card = openEvaluationPopUp(*window);
        ASSERT_TRUE(card);
        ASSERT_TRUE(waitUntil([&] { return card->isVisible(); }));
        check(card, QStringLiteral("evaluation"));
        if (onXServer) {
            // The invitation's own answer is reached too.
            QWidget *invitation = findShown(*window, "speakInvitePop");
            ASSERT_TRUE(invitation);
            auto *agree = invitation->findChild<QWidget *>(QStringLiteral("speakInviteAgree"));
            ASSERT_TRUE(agree);
            ASSERT_TRUE(clickAt(agree));
            EXPECT_TRUE(waitUntil([&] { return !findShown(*window, "speakInvitePop"); }, 5000))
                << "the click at 同意 did not answer the invitation";
        }
        closeAll();
    }
}

// The pushed homework page stays under a team result that is still up (its
// chest keeps its click), says at the collection that the work was taken
// and goes a moment later; one pushed again goes at class off.
TEST_F(CartoonPopUps, TheHomeworkPageGoesWithTheCollectionOrClassOff)
{
    ASSERT_TRUE(enterGroupClass());
    ASSERT_TRUE(openAt(QSize(1434, 810)));
    window->setHomeworkCollectedMs(200);
    const auto homework = [this]() -> QWidget * {
        for (auto *page :
             window->mainBackWidget()->findChildren<AWebInteractWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (page->isVisible())
                return page;
        return nullptr;
    };
    APkEndWidget *result = openTeamResult();
    ASSERT_TRUE(result);
    send(1000029, QJsonObject{{"pushHomeworkLogId", 7}});
    ASSERT_TRUE(homework());
    EXPECT_TRUE(testsupport::clickReaches(result->resultPage()->goldBox()))
        << "the homework page took the chest's click";
    EXPECT_TRUE(backButtonFaults(QStringLiteral("homeworkUnderTeamResult")).isEmpty());

    send(1000030, QJsonObject{{"pushHomeworkLogId", 7}});
    EXPECT_TRUE(homework()) << "the page went before it could say the work was collected";
    EXPECT_TRUE(waitUntil([&] { return homework() == nullptr; })) << "the page stays after the collection";

    send(1000029, QJsonObject{{"pushHomeworkLogId", 8}});
    ASSERT_TRUE(homework());
    send(1000002, QJsonObject());
    EXPECT_EQ(homework(), nullptr) << "the page stays after class off";
}

// The click check finds a control that another widget covers: a button laid
// over the exit confirmation's "退出" takes its click.
TEST_F(CartoonPopUps, TheClickCheckFindsACoveredControl)
{
    ASSERT_TRUE(enter(302));
    ASSERT_TRUE(openAt(QSize(1024, 718)));
    window->slotBackClicked();
    QWidget *pop = findShown(*window, "exitConfirmPop");
    ASSERT_TRUE(pop);
    EXPECT_TRUE(testsupport::placementFaults(window.get(), pop).isEmpty());
    auto *exit = pop->findChild<QWidget *>(QStringLiteral("exitConfirmButton"));
    ASSERT_TRUE(exit);
    // Inside the confirmation: the confirmation itself is kept above every
    // sibling, so a cover among them would go under it at once.
    QPushButton cover(QStringLiteral("盖住"), pop);
    cover.setGeometry(QRect(exit->mapTo(pop, QPoint(0, 0)), exit->size()));
    cover.show();
    cover.raise();
    const QStringList faults = testsupport::placementFaults(window.get(), pop);
    ASSERT_EQ(faults.size(), 1) << faults.join('\n').toStdString();
    EXPECT_TRUE(faults.at(0).contains("exitConfirmButton")) << faults.at(0).toStdString();
    EXPECT_TRUE(faults.at(0).contains(QStringLiteral("盖住"))) << faults.at(0).toStdString();
}

} // namespace
