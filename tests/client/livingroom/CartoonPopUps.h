#pragma once

// The classroom window of a cartoon lesson with its pop-ups: opened, placed
// and closed at the window sizes a student uses, pictured, their controls
// and the title's back button reached by a click.
#include "LivingRoomCartoonSession.h"

#include "group/APkEndWidget.h"
#include "group/APkResultWidget.h"
#include "group/APkingWidget.h"
#include "interactions/InteractQuestionWidget.h"
#include "group/GroupHandsUpWidget.h"
#include "classroom/LivingRoomTitle.h"
#include "interactions/AWebInteractWidget.h"
#include "widgets/ALoadingPage.h"
#include "interactions/ACourseRecommendWidget.h"
#include "interactions/EvaluationWidget.h"
#include "voice/talk/AVoiceTalkController.h"
#include "voice/talk/AVoiceTalkResultPage.h"
#include "voice/talk/AVoiceTalkWidget.h"
#include "widgets/AMaskPopWidget.h"
#include "widgets/APngAnimationLabel.h"

#include "EvaluationPopUp.h"
#include "ShowAtSize.h"
#include "WidgetLegibility.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace cartoonpopups {

using namespace cartoonsession;

struct PopUp
{
    const char *name;
    std::function<QWidget *(LivingRoom &)> open;
    // Whether it belongs to the group class (its stand layout only).
    bool groupOnly;
};

inline QWidget *findShown(LivingRoom &w, const char *name)
{
    for (QWidget *child : w.mainBackWidget()->findChildren<QWidget *>(QLatin1String(name)))
        if (child->isVisible())
            return child;
    return nullptr;
}

inline QJsonObject talkTopic()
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
        return testsupport::showAtSize(
            window.get(), size, [&] { return !courseware().isEmpty() && window->rect().contains(courseware()); });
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
                 sendExercise("e-2", "q-2");
                 auto *page = w.mainBackWidget()->findChild<InteractQuestionWidget *>();
                 emit page->signalH5LoadFinished();
                 return page;
             },
             true},
            {"exerciseLoading",
             [this](LivingRoom &w) -> QWidget * {
                 // The page has not loaded yet: its loading page stands in
                 // its place, beside the team points and the combo badge.
                 sendExercise("e-3", "q-3");
                 return w.mainBackWidget()->findChild<ALoadingPage *>(QString(), Qt::FindDirectChildrenOnly);
             },
             true},
            {"homework",
             [this](LivingRoom &w) -> QWidget * {
                 // Pushed and still loading (the page never closes itself).
                 send(1000029, QJsonObject{{"pushHomeworkLogId", 7}});
                 for (auto *page :
                      w.mainBackWidget()->findChildren<AWebInteractWidget *>(QString(), Qt::FindDirectChildrenOnly))
                     if (page->isVisible())
                         return page;
                 return nullptr;
             },
             false},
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
            {"teamResult", [this](LivingRoom &) -> QWidget * { return openTeamResult(); }, true},
            {"evaluation", openEvaluationPopUp, false},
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
                if (qobject_cast<InteractQuestionWidget *>(opened) || qobject_cast<ALoadingPage *>(opened))
                    faults << scoreFaults(opened);
                // The exit confirmation is itself the way out.
                if (qstrcmp(popUp.name, "exitConfirmation") != 0)
                    faults << backButtonFaults(
                        QStringLiteral("%1-pointerAtBack-%2").arg(QLatin1String(popUp.name), tag));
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

    // The final team result, once its result page with the chest has
    // popped in; null when it did not.
    APkEndWidget *openTeamResult()
    {
        window->slotFinalPkResult(QJsonObject{
            {"success", true},
            {"data", QJsonObject{{"totalResult", QJsonObject{{"status", 1}, {"content", QStringLiteral("3胜2负")}}},
                                 {"score", 20},
                                 {"totalScore", 80}}}});
        auto *result = window->mainBackWidget()->findChild<APkEndWidget *>();
        if (!result)
            return nullptr;
        // It stays up until the test closes it: on a loaded machine its own
        // close could come before the checks that need it.
        result->setCloseDelay(10 * 60 * 1000);
        if (!waitUntil([&] { return result->resultPage()->goldBox()->isVisible(); }, 10000))
            return nullptr;
        return result;
    }

    // A group exercise is sent with the team points and the student's
    // combo up.
    void sendExercise(const char *logId, const char *exerciseId)
    {
        qApp->setProperty("exciseLogId", logId);
        stand()->startPk();
        send(1050008, QJsonObject{{"qvzStudentId", "1"}, {"comboCount", 3}});
        send(1000101, QJsonObject{{"exciseId", exerciseId},
                                  {"exciseLogId", logId},
                                  {"interactType", 2},
                                  {"source", 1},
                                  {"layoutId", 1},
                                  {"topicType", 1}});
    }

    // The title's way back: the close button at its right end (the back
    // button at its left is for the replay).
    const QWidget *backButton() const
    {
        LivingRoomTitle *title = window->title();
        return title->backButton()->isVisibleTo(title) ? title->backButton() : title->closeButton();
    }

    // The back button's place in the window while the title shows.
    QPoint backButtonPlace() const
    {
        const QWidget *back = backButton();
        return window->mainBackWidget()->mapTo(window.get(), back->mapTo(window->title(), back->rect().center()));
    }

    // A click at the back button's place, given to the window as the
    // window system gives a pointer's (the pointer moves there first),
    // brings the exit confirmation; else the widget that took it.
    // The window with the pointer there is pictured.
    QStringList backButtonFaults(const QString &picture)
    {
        const QPoint place = backButtonPlace();
        if (!backButton()->isVisibleTo(window->title()))
            return {QStringLiteral("the title shows no back button")};
        // From elsewhere in the window, as a student's pointer comes.
        QTest::mouseMove(window->windowHandle(), window->rect().center());
        QTest::mouseMove(window->windowHandle(), place);
        QApplication::processEvents();
        window->grab().save(QDir::currentPath() + QStringLiteral("/screenshots/cartoonPopUp-%1.png").arg(picture));
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, place);
        QApplication::processEvents();
        AMaskPopWidget *pop = window->exitConfirmPop();
        if (pop && pop->isVisible()) {
            pop->hide();
            return {};
        }
        const QWidget *hit = window->childAt(place);
        return {QStringLiteral("a click at the back button's place reaches %1 (%2)")
                    .arg(hit ? QString::fromLatin1(hit->metaObject()->className()) : QStringLiteral("nothing"),
                         hit ? hit->objectName() : QString())};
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

} // namespace cartoonpopups
