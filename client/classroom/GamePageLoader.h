#pragma once

#include <QJsonObject>
#include <QSize>
#include <QVariantMap>

class AWebInteractWidget;
class KWOPreloadManager;

// Opens the game page of a pushed web exercise (source 4) for the live
// classroom (play type 1) and the replay window (play type 2): the page's
// parameters from the lesson's properties and the exercise, the preloaded
// game folder when there is one (else the exercise's online URL), the size
// of the area it covers and its loading cover.
class GamePageLoader
{
public:
    // The parameters the game page is given.
    static QVariantMap parameters(const QJsonObject &exercise, int playType);
    // Loads the page, live and in a replay alike; false (and nothing done)
    // without a page or a preload manager, and for an online page that is not
    // on the school's exercise host: only the school's own pages (and the
    // preloaded packages) get the native bridge.
    static bool open(AWebInteractWidget *page, KWOPreloadManager *preload, const QJsonObject &exercise, int playType,
                     const QSize &area);
    // Whether the address is an http(s) page of the exercise host (the
    // property "exerciseHost"): same scheme, host and port.
    static bool isSchoolPage(const QString &url);
};
