// The pop-ups of the cartoon rooms in a window of the usual size, of the
// smallest and of a full-HD screen: the group class's scoreboard, hands-up
// curtain, voice talk, final team result, speech invitation, and the
// evaluation, course recommendation and exit confirmation of every lesson,
// in the stand and the sit layout. Each is pictured, lies in the window (the
// scoreboard between the title bar and the courseware), each of its controls
// takes a click at its centre and each of its texts reads.
#include "LivingRoomCartoonSession.h"

#include "group/APkEndWidget.h"
#include "group/APkResultWidget.h"
#include "group/APkingWidget.h"
#include "interactions/InteractQuestionWidget.h"
#include "group/GroupHandsUpWidget.h"
#include "interactions/ACourseRecommendWidget.h"
#include "interactions/EvaluationWidget.h"
#include "voice/talk/AVoiceTalkController.h"
#include "voice/talk/AVoiceTalkResultPage.h"
#include "voice/talk/AVoiceTalkWidget.h"
#include "widgets/AMaskPopWidget.h"
#include "widgets/APngAnimationLabel.h"

#include "WidgetLegibility.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <functional>

namespace {

using namespace cartoonsession;

struct PopUp
{
    const char *name;
    std::function<QWidget *(LivingRoom &)> open;
    // Whether it belongs to the group class (its stand layout only).
    bool groupOnly;
};

QWidget *findShown(LivingRoom &w, const char *name)
{
    for (QWidget *child : w.mainBackWidget()->findChildren<QWidget *>(QLatin1String(name)))
        if (child->isVisible())
            return child;
    return nullptr;
}

QJsonObject talkTopic()
{
    QJsonArray list;
    for (int i = 0; i < 4; ++i)
        list.append(QJsonObject{{"id", QStringLiteral("s%1").arg(i + 1)},
                                {"roleCode", i % 2 + 1},
                                {"textContent", QStringLiteral("Sentence number %1 of the talk.").arg(i + 1)},
                                {"followTime", 6}});
    const QJsonObject me{{"playerId", "1"}, {"playerRole", 1}, {"playerName", QStringLiteral("小明")}};
    const QJsonObject other{{"playerId", "2"}, {"playerRole", 2}, {"playerName", QStringLiteral("小舟")}};
    return {{"topicList", list},
            {"playInfo", QJsonObject{{"players", QJsonArray{me}}, {"opponentPlayers", QJsonArray{other}}}}};
}

class CartoonPopUps : public CartoonSession
{
protected:
    QRect inWindow(const QWidget *w) const { return QRect(w->mapTo(window.get(), QPoint(0, 0)), w->size()); }

    // The courseware's picture in the window.
    QRect courseware() const
    {
        const QRect video = window->videoRect();
        const QWidget *room = window->cartoonRoom();
        return QRect(room->mapTo(window.get(), video.topLeft()), video.size());
    }

    bool openAt(const QSize &size)
    {
        window->setMinimumSize(0, 0);
        window->resize(size);
        window->show();
        return waitUntil([&] {
            QApplication::processEvents();
            return window->size() == size && !courseware().isEmpty() && window->rect().contains(courseware());
        });
    }

    // The faults of a pop-up in the window's picture; the picture is saved.
    QStringList faultsOf(QWidget *opened, const QString &picture)
    {
        QApplication::processEvents();
        const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QString folder = QDir::currentPath() + QStringLiteral("/screenshots");
        QDir().mkpath(folder);
        shot.save(folder + QStringLiteral("/cartoonPopUp-%1.png").arg(picture));
        const QRect place = inWindow(opened);
        QStringList faults;
        if (!window->rect().contains(place))
            faults << QStringLiteral("runs out of the window");
        faults << testsupport::placementFaults(window.get(), opened);
        // White on white or grey on light grey is lost; the lessons' green
        // and orange with white text (about 2 to 2.6) are their look.
        faults << testsupport::legibilityFaults(opened, shot.copy(place), 1.9);
        return faults;
    }

    void sweep(bool group, const QString &layout)
    {
        const PopUp popUps[] = {
            {"scoreboard",
             [this](LivingRoom &) -> QWidget * {
                 // A "+1" runs over each bar.
                 qApp->setProperty("exciseLogId", "e-1");
                 stand()->startPk();
                 for (int type : {1, 2})
                     send(1050005, QJsonObject{{"logId", "e-1"}, {"groupType", type}, {"total", 4}, {"judge", 1}});
                 return stand()->pkScoreBar();
             },
             true},
            {"exercise",
             [this](LivingRoom &w) -> QWidget * {
                 // The team points and the student's combo are up.
                 qApp->setProperty("exciseLogId", "e-2");
                 stand()->startPk();
                 send(1050008, QJsonObject{{"qvzStudentId", "1"}, {"comboCount", 3}});
                 send(1000101, QJsonObject{{"exciseId", "q-2"},
                                           {"exciseLogId", "e-2"},
                                           {"interactType", 2},
                                           {"source", 1},
                                           {"layoutId", 1},
                                           {"topicType", 1}});
                 auto *page = w.mainBackWidget()->findChild<InteractQuestionWidget *>();
                 emit page->signalH5LoadFinished();
                 return page;
             },
             true},
            {"handsUp",
             [this](LivingRoom &) -> QWidget * {
                 send(1000008, QJsonObject{{"logId", "h-1"}});
                 waitUntil([&] {
                     GroupHandsUpWidget *panel = stand()->handsUpPanel();
                     return stand()->slideAnimation()->state() == QAbstractAnimation::Stopped && panel->isVisible()
                            && panel->curtainSlide()->state() == QAbstractAnimation::Stopped
                            && panel->tipSlide()->state() == QAbstractAnimation::Stopped;
                 });
                 settle(GroupHandsUpWidget::CurtainSlideMs);
                 return stand()->handsUpPanel();
             },
             true},
            {"voiceTalk",
             [this](LivingRoom &w) -> QWidget * {
                 AVoiceTalkController *talk = startTalk(w);
                 emit talk->sigTalkItemChanged({{"sentenceId", "s1"}, {"index", 0}});
                 return w.mainBackWidget()->findChild<AVoiceTalkWidget *>();
             },
             false},
            {"voiceTalkResult",
             [this](LivingRoom &w) -> QWidget * {
                 AVoiceTalkController *talk = startTalk(w);
                 auto *popup = w.mainBackWidget()->findChild<AVoiceTalkWidget *>();
                 popup->resultPage()->setRevealDelaysForTest(20, 60000);
                 emit talk->signalRecResultInfo({{"voiceTalkAvgScore", 85}, {"coinsCount", 4}, {"comment", "Good"}});
                 settle(300);
                 return popup;
             },
             false},
            {"teamResult",
             [](LivingRoom &w) -> QWidget * {
                 w.slotFinalPkResult(QJsonObject{
                     {"success", true},
                     {"data",
                      QJsonObject{{"totalResult", QJsonObject{{"status", 1}, {"content", QStringLiteral("3胜2负")}}},
                                  {"score", 20},
                                  {"totalScore", 80}}}});
                 // Pictured once its result page has popped in.
                 auto *result = w.mainBackWidget()->findChild<APkEndWidget *>();
                 waitUntil([&] { return result->resultPage()->goldBox()->isVisible(); }, 10000);
                 return result;
             },
             true},
            {"evaluation",
             [](LivingRoom &w) -> QWidget * {
                 qApp->setProperty("teacherName", QStringLiteral("王老师"));
                 qApp->setProperty("tutorName", QStringLiteral("李学习师"));
                 QJsonArray tags;
                 for (int level = 1; level <= 3; ++level)
                     for (const char *text : {"讲得清楚", "有耐心"})
                         tags.append(QJsonObject{{"evaluationType", level},
                                                 {"evaluationTagId", level * 10 + tags.size()},
                                                 {"evaluationTag", QString::fromUtf8(text)}});
                 w.slotShowEvaluationWidget(QJsonObject{{"teacherTagList", tags}, {"tutorTagList", tags}});
                 return w.mainBackWidget()->findChild<EvaluationWidget *>();
             },
             false},
            {"invitation",
             [this](LivingRoom &w) -> QWidget * {
                 send(1000039, QJsonObject{{"qvzStudentId", "1"}});
                 return findShown(w, "speakInvitePop");
             },
             true},
            {"recommendation",
             [this](LivingRoom &w) -> QWidget * {
                 send(1000105, QJsonObject{{"courseId", 9004}});
                 waitUntil([&] { return w.mainBackWidget()->findChild<ACourseRecommendWidget *>() != nullptr; });
                 return w.mainBackWidget()->findChild<ACourseRecommendWidget *>();
             },
             false},
            {"exitConfirmation",
             [](LivingRoom &w) -> QWidget * {
                 w.slotBackClicked();
                 return findShown(w, "exitConfirmPop");
             },
             false},
        };
        for (const QSize size : {QSize(1434, 810), QSize(1024, 718), QSize(1920, 1080)}) {
            const QString tag = QStringLiteral("%1-%2x%3").arg(layout).arg(size.width()).arg(size.height());
            SCOPED_TRACE(tag.toStdString());
            ASSERT_TRUE(openAt(size));
            for (const PopUp &popUp : popUps) {
                if (popUp.groupOnly && !group)
                    continue;
                SCOPED_TRACE(popUp.name);
                QPointer<QWidget> opened = popUp.open(*window);
                ASSERT_TRUE(opened);
                ASSERT_TRUE(waitUntil([&] { return opened && opened->isVisible(); }, 20000));
                settle(100);
                QStringList faults = faultsOf(opened, QStringLiteral("%1-%2").arg(QLatin1String(popUp.name), tag));
                if (qobject_cast<InteractQuestionWidget *>(opened))
                    faults << scoreFaults(opened);
                if (opened == stand()->pkScoreBar()) {
                    faults << boardFaults();
                    // Pictured with the title bar that a mouse move shows.
                    window->mouseChanged(false);
                    QApplication::processEvents();
                    window->grab().save(
                        QDir::currentPath()
                        + QStringLiteral("/screenshots/cartoonPopUp-scoreboardUnderTitle-%1.png").arg(tag));
                    QEvent leave(QEvent::Leave);
                    QApplication::sendEvent(window.get(), &leave);
                }
                EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
                closeAll();
            }
        }
    }

    // A role-play voice talk sent and its topic come: its controller.
    AVoiceTalkController *startTalk(LivingRoom &w)
    {
        send(1000101, QJsonObject{{"exciseId", "vt-topic-1"},
                                  {"exciseLogId", "t-1"},
                                  {"interactType", 2},
                                  {"source", 1},
                                  {"layoutId", 1},
                                  {"topicType", 10}});
        auto *talk = w.findChild<AVoiceTalkController *>();
        emit talk->signalRecVoiceTalkTopic(talkTopic());
        return talk;
    }

    // The score bar and the group's strip lie below the title bar (as it
    // shows when the mouse moves), the bar wholly above the courseware.
    QStringList boardFaults() const
    {
        QStringList faults;
        const QWidget *title = window->findChild<QWidget *>(QStringLiteral("livingRoomTitle"));
        const QRect titleShown(window->mainBackWidget()->mapTo(window.get(), QPoint(0, 0)), title->size());
        const QRect board = inWindow(stand()->pkScoreBar());
        if (board.intersects(titleShown))
            faults << QStringLiteral("the score bar lies under the title bar");
        if (board.bottom() >= courseware().top())
            faults << QStringLiteral("the score bar lies over the courseware");
        for (const AGroupItemWidget *tile : stand()->groupList()->tiles())
            if (tile->isVisible() && inWindow(tile).intersects(titleShown))
                faults << QStringLiteral("a student tile lies under the title bar");
        return faults;
    }

    // The exercise page leaves the team points and the combo badge in sight.
    QStringList scoreFaults(const QWidget *page) const
    {
        QStringList faults;
        const QRect over = inWindow(page);
        if (!stand()->pkScoreBar()->isVisible())
            faults << QStringLiteral("no team points beside the exercise");
        else if (over.intersects(inWindow(stand()->pkScoreBar())))
            faults << QStringLiteral("the exercise page covers the team points");
        int badges = 0;
        for (const AGroupItemWidget *tile : stand()->groupList()->tiles()) {
            if (!tile->comboLabel()->isVisible())
                continue;
            ++badges;
            if (over.intersects(inWindow(tile->comboLabel())))
                faults << QStringLiteral("the exercise page covers the combo badge");
        }
        if (badges == 0)
            faults << QStringLiteral("no combo badge beside the exercise");
        return faults;
    }

    void closeAll()
    {
        window->closeAllInteractWidgets(true);
        send(1000009, QJsonObject());
        for (const char *name : {"exitConfirmPop", "speakInvitePop"})
            if (QWidget *pop = findShown(*window, name))
                pop->hide();
        delete window->mainBackWidget()->findChild<APkEndWidget *>();
        delete window->mainBackWidget()->findChild<EvaluationWidget *>();
        settle(50);
    }
};

TEST_F(CartoonPopUps, GroupClassInTheStandLayout)
{
    ASSERT_TRUE(
        setRoute("user/live/group/getSpeakResult",
                 QJsonObject{{"success", true}, {"data", QJsonObject{{"raiseHand", true}, {"qvzStudentId", "2"}}}}));
    ASSERT_TRUE(enterGroupClass());
    sweep(true, QStringLiteral("stand"));
}

TEST_F(CartoonPopUps, LessonInTheSitLayout)
{
    ASSERT_TRUE(enter(302));
    ASSERT_TRUE(window->cartoonRoom()->isSit());
    sweep(false, QStringLiteral("sit"));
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
