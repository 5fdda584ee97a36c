/*
 * Fills the list of allowed ids from a JSON file and looks up the type of an id in it. load reads
 * and parses the file before it touches m_points, so a failed load keeps the earlier list; typeOf
 * walks whatever the last successful load left there.
 */
#include "dotbook/Whitelist.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace dotbook {

bool Whitelist::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug() << "open json config file failed.";
        return false;
    }
    // The file is UTF-8 (ASCII in practice); JSON parsing needs no further
    // decoding.
    const QByteArray bytes = file.readAll();
    file.close();

    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        qDebug() << "json config file format error.";
        return false;
    }

    // From here on the load succeeds. A missing "points" array gives an empty list, and a missing
    // string becomes an empty one.
    m_points.clear();
    const QJsonArray points = doc.object().value(QStringLiteral("points")).toArray();
    for (const QJsonValue &pointValue : points) {
        const QJsonObject pointObject = pointValue.toObject();
        WhitelistPoint point;
        point.pd = pointObject.value(QStringLiteral("pd")).toString();
        qDebug() << "pd:" << point.pd;
        const QJsonArray keys = pointObject.value(QStringLiteral("key_ids")).toArray();
        for (const QJsonValue &keyValue : keys) {
            const QJsonObject keyObject = keyValue.toObject();
            point.keys.append(WhitelistKey{keyObject.value(QStringLiteral("aad")).toString(),
                                           keyObject.value(QStringLiteral("type")).toString()});
        }
        m_points.append(point);
    }
    qDebug() << "Read Event Tracking Json Config Success.";
    return true;
}

// An id listed under two points gets the type of the earlier point. An empty result can also come
// from a listed key that has no "type" string.
QString Whitelist::typeOf(const QString &id) const
{
    for (const WhitelistPoint &point : m_points) {
        for (const WhitelistKey &key : point.keys) {
            if (key.aad == id)
                return key.type;
        }
    }
    return QString();
}

} // namespace dotbook
