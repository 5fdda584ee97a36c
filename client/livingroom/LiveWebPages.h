#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QVariantMap>

class AWebInteractWidget;
class IKWOCefManager;
class KWOPreloadManager;
class QWidget;

// The live classroom's web pages over the room: the homework page (pushed,
// then collected), the interaction ranking, the red packet's ranking and the
// game page of a pushed web game. It makes the pages on the window's pop-up
// parent, feeds them their parameters and addresses, places and closes them,
// and owns the wait after which a collected homework page goes; a leave
// closes every page and stops that wait. Everything runs on the GUI thread.
class LiveWebPages : public QObject
{
    Q_OBJECT

public:
    // cefManager: handed to every page (not owned); popupParent: the pages'
    // parent; homeworkCollectedMs: how long the homework page stays up to
    // say its work was collected.
    LiveWebPages(IKWOCefManager *cefManager, QWidget *popupParent, int homeworkCollectedMs, QObject *parent = nullptr);

    void setPreloadManager(KWOPreloadManager *manager) { m_preloadManager = manager; }
    void setHomeworkCollectedMs(int ms) { m_homeworkCollectedTimer.setInterval(ms); }

    AWebInteractWidget *homework() const { return m_homework; }
    AWebInteractWidget *ranking() const;
    AWebInteractWidget *interactList() const { return m_interactList; }
    AWebInteractWidget *game() const { return m_game; }
    // The game page was opened and not yet closed by the exercise's end.
    bool isGameShown() const { return m_gameShown; }

    // The assistant pushes the homework: its page opens, in front but under
    // keepAbove when that is shown.
    void startHomework(const QJsonValue &data, QWidget *keepAbove);
    // The collection: the page is told, and closes a moment later.
    void endHomework(const QJsonValue &data);
    // The homework page goes at once (the class is over).
    void closeHomework();
    // The red packet's ranking, when anybody got gold.
    void showRanking(int count);
    void startInteractList(const QJsonValue &data);
    void endInteractList(const QJsonValue &data);
    // A pushed web game (only the school's own pages open).
    void showGame(const QJsonObject &exercise);
    // The exercise's end closes the game page.
    void hideGame();

    // The network came back: a visible homework page reloads.
    void reloadHomework();
    // The pop-up parent was resized: the pages take their place in it.
    void fit(const QRect &page);
    // Closes the pages; the game page only with force (a leave).
    void closePages(bool force);
    // The lesson was left: the collected wait stops and no game page is
    // shown any more.
    void stop();

signals:
    void sigAddDot(QString et_event, QString value);
    // The homework page's diamonds changed.
    void signalUpdateDiamonds();

private:
    friend class LivingRoomTestAccess;

    // Feeds a page (made on the pop-up parent when null) its parameters and
    // exerciseHost + path, sized by the scale factor; returns the page.
    AWebInteractWidget *showWebPage(AWebInteractWidget *page, const QVariantMap &parameters, const QString &path);
    AWebInteractWidget *makeHomework();

    IKWOCefManager *m_cefManager = nullptr;
    QWidget *m_popupParent = nullptr;
    KWOPreloadManager *m_preloadManager = nullptr;
    AWebInteractWidget *m_interactList = nullptr;
    QPointer<AWebInteractWidget> m_ranking;
    AWebInteractWidget *m_game = nullptr;
    AWebInteractWidget *m_homework = nullptr;
    bool m_gameShown = false;
    QTimer m_homeworkCollectedTimer;
};
