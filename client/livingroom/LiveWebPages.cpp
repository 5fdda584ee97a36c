/*
 * Opens, places and closes the web pages that lie over a live room. They are created hidden up
 * front and reused: showWebPage() sets the parameters, the address and the geometry, and its
 * caller then sees to the loading cover and the stacking, while the game page goes through
 * GamePageLoader instead. Collecting homework starts a single-shot wait that closes the page when
 * it ends, so a new push, an immediate close and a leave each stop that wait.
 */
#include "livingroom/LiveWebPages.h"

#include "classroom/GamePageLoader.h"
#include "common/AppPropertyKeys.h"
#include "common/UrlPath.h"
#include "interactions/AWebInteractWidget.h"
#include "interactions/InteractWindowGeometry.h"
#include "lesson/ClassroomValues.h"

#include <QDebug>
#include <QJsonDocument>

using classroom::asText;
using classroom::masked;
using classroom::prop;

LiveWebPages::LiveWebPages(IKWOCefManager *cefManager, QWidget *popupParent, int homeworkCollectedMs, QObject *parent)
    : QObject(parent)
    , m_cefManager(cefManager)
    , m_popupParent(popupParent)
{
    m_interactList = new AWebInteractWidget(m_cefManager, m_popupParent);
    m_interactList->hide();
    m_ranking = new AWebInteractWidget(m_cefManager, m_popupParent);
    m_ranking->hide();
    m_game = new AWebInteractWidget(m_cefManager, m_popupParent);
    m_game->hide();
    m_homework = makeHomework();
    m_homework->hide();

    m_homeworkCollectedTimer.setSingleShot(true);
    m_homeworkCollectedTimer.setInterval(homeworkCollectedMs);
    // The lambda reads m_homework when the wait ends, so it closes whatever homework is up at that
    // time, not the one that was collected.
    connect(&m_homeworkCollectedTimer, &QTimer::timeout, this, [this]() { m_homework->closeWeb(); });
}

AWebInteractWidget *LiveWebPages::ranking() const
{
    return m_ranking;
}

AWebInteractWidget *LiveWebPages::makeHomework()
{
    // The homework page is the one whose diamonds and dots are forwarded, so it is made here and
    // not by showWebPage(), which connects nothing.
    auto *page = new AWebInteractWidget(m_cefManager, m_popupParent);
    connect(page, &AWebInteractWidget::signalUpdateDiamonds, this, &LiveWebPages::signalUpdateDiamonds);
    connect(page, &AWebInteractWidget::sigAddDot, this, &LiveWebPages::sigAddDot);
    return page;
}

AWebInteractWidget *LiveWebPages::showWebPage(AWebInteractWidget *page, const QVariantMap &parameters,
                                              const QString &path)
{
    // The caller has to keep the returned pointer, or it loses track of a page made here.
    if (!page)
        page = new AWebInteractWidget(m_cefManager, m_popupParent);
    page->setParaData(parameters);
    // The host is read from the application property at each opening, so a host changed since the
    // last one takes effect.
    page->setUrl(kwo::UrlPath::join(prop(kwo::appkey::ExerciseHost), path));
    // The size is taken from the pop-up parent as it is now; a page reused after a resize
    // therefore gets a fresh place.
    page->setGeometry(InteractWindowGeometry::forContainer(m_popupParent->size()));
    return page;
}

void LiveWebPages::startHomework(const QJsonValue &data, QWidget *keepAbove)
{
    qInfo().noquote() << "LivingRoom::startHomeWork"
                      << "value ==" << classroom::maskedValue(data);
    if (!m_homework)
        m_homework = makeHomework();
    showWebPage(m_homework,
                QVariantMap{{"roomId", prop(kwo::appkey::RoomId)}, {"parentRoomId", prop(kwo::appkey::ParentRoomId)}},
                QStringLiteral("/push_homework"));
    m_homework->showLoading();
    // A wait left over from an earlier collection would close this new page. With a wait of 3000
    // ms, homework pushed 1000 ms after the collection would vanish 2000 ms later.
    m_homeworkCollectedTimer.stop();
    // The newest page comes to the front, but under a team result that is
    // still up: its chest stays open to the click until it closes itself.
    if (keepAbove && keepAbove->isVisible())
        m_homework->stackUnder(keepAbove);
    else
        m_homework->raise();
    const QJsonObject dot{{"courseId", prop(kwo::appkey::CourseId)},
                          {"diyLessonId", prop(kwo::appkey::DiyLessonId)},
                          {"qvzStudentId", prop(kwo::appkey::QvzStudentId)},
                          {"tutorId", prop(kwo::appkey::TutorId)}};
    emit sigAddDot(QStringLiteral("KWOZXJSDZXZB_144"),
                   QString::fromUtf8(QJsonDocument(dot).toJson(QJsonDocument::Compact)));
}

// A hidden page is told of the collection too, but starts no wait, since there is nothing on
// screen to take away.
void LiveWebPages::endHomework(const QJsonValue &data)
{
    qDebug().noquote() << "LivingRoom::endHomeWork"
                       << "value ==" << classroom::maskedValue(data);
    // A page still loading gets it once it has: the work is handed in all the same.
    m_homework->invokeWhenLoaded(QJsonObject{{"action", "receiveHomework"}});
    // The page says the work was collected, then goes: its own script may
    // never close it.
    if (m_homework->isVisible())
        m_homeworkCollectedTimer.start();
}

void LiveWebPages::closeHomework()
{
    // Stopped first, so that the pending wait does not close the page a second time.
    m_homeworkCollectedTimer.stop();
    m_homework->closeWeb();
}

void LiveWebPages::showRanking(int count)
{
    // With a count of 0 no page is opened, and a ranking that is already up stays as it is.
    if (count == 0) {
        qInfo() << "LivingRoom::onRankingCount"
                << "count=" << 0;
        return;
    }
    // m_ranking is a QPointer and turns null when its page is destroyed. showWebPage() then makes
    // another, which is why the result is stored.
    m_ranking = showWebPage(m_ranking,
                            QVariantMap{{"rankingType", 3}, {"pushLogId", prop(kwo::appkey::PacketInteractLogId)}},
                            QStringLiteral("/ranking"));
    m_ranking->raise();
    m_ranking->showLoading();
}

void LiveWebPages::startInteractList(const QJsonValue &data)
{
    qInfo().noquote() << "LivingRoom::onInteractListStart"
                      << "data ===" << classroom::maskedValue(data);
    // The assistant's id goes to the page as "assistId".
    const QVariantMap parameters{{"rankingType", asText(data.toObject().value(QStringLiteral("rankingType")))},
                                 {"assistId", prop(kwo::appkey::TutorId)},
                                 {"teacherId", prop(kwo::appkey::TeacherId)},
                                 {"roomId", prop(kwo::appkey::RoomId)},
                                 {"parentRoomId", prop(kwo::appkey::ParentRoomId)}};
    m_interactList = showWebPage(m_interactList, parameters, QStringLiteral("/ranking"));
    m_interactList->setObjectName(QStringLiteral("interactRanking"));
    m_interactList->showLoading();
}

void LiveWebPages::endInteractList(const QJsonValue &data)
{
    qInfo().noquote() << "LivingRoom::onInteractListEnd"
                      << "data ===" << classroom::maskedValue(data);
    if (m_interactList)
        m_interactList->closeWeb();
}

void LiveWebPages::showGame(const QJsonObject &exercise)
{
    qInfo().noquote() << "LivingRoom::showGameWidget"
                      << "json:" << masked(exercise);
    // A message may name any page: only the school's own open.
    if (!GamePageLoader::open(m_game, m_preloadManager, exercise, 1, m_popupParent->size()))
        return;
    // Reached only when the loader accepted the page. A refused message leaves the stacking and
    // m_gameShown as they were.
    m_game->raise();
    m_gameShown = true;
}

void LiveWebPages::hideGame()
{
    if (m_game)
        m_game->closeWeb();
    m_gameShown = false;
}

void LiveWebPages::reloadHomework()
{
    // A hidden page needs no reload, as the next push sets its address again.
    if (m_homework->isVisible())
        m_homework->reload();
}

void LiveWebPages::fit(const QRect &page)
{
    m_interactList->setGeometry(page);
    m_homework->setGeometry(page);
}

void LiveWebPages::closePages(bool force)
{
    m_interactList->closeWeb();
    if (m_ranking)
        m_ranking->closeWeb();
    m_homework->closeWeb();
    // A leave takes the game page with the others: once the lesson is left
    // nothing could close it, and the next classroom would lie beneath it.
    // A move between the rooms keeps it for the exercise's end.
    if (force) {
        m_game->closeWeb();
        m_gameShown = false;
    }
}

void LiveWebPages::stop()
{
    // No page is closed here. On a leave LivingRoom calls closePages(true) first, and this clears
    // what could still fire or be asked about afterwards.
    m_homeworkCollectedTimer.stop();
    m_gameShown = false;
}
