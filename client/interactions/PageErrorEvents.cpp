/*
 * Turns the console and resource errors of a page into small JSON values. Text and addresses are
 * cut first, then take() decides whether the event is new and within the page's share, and only
 * then is the caller's object filled.
 */
#include "interactions/PageErrorEvents.h"

#include <QJsonDocument>
#include <QUrl>

void PageErrorEvents::reset()
{
    m_given.clear();
}

bool PageErrorEvents::consoleError(const QString &message, const QString &source, int line, QJsonObject *value)
{
    const QJsonObject event{{QStringLiteral("message"), message.left(MaxTextChars)},
                            {QStringLiteral("source"), withoutQuery(source)},
                            {QStringLiteral("line"), line}};
    if (!take(event))
        return false;
    *value = event;
    return true;
}

bool PageErrorEvents::resourceError(const QString &requestUrl, qint64 length, QJsonObject *value)
{
    const QJsonObject event{{QStringLiteral("requestUrl"), withoutQuery(requestUrl)},
                            {QStringLiteral("length"), length}};
    if (!take(event))
        return false;
    *value = event;
    return true;
}

QString PageErrorEvents::withoutQuery(const QString &url)
{
    // User name and password go as well.
    return QUrl(url)
        .adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
        .toString()
        .left(MaxTextChars);
}

// Repeats are found by the compact JSON of the shortened event, so /a.js?v=1 and /a.js?v=2 with
// the same message and line count as one.
bool PageErrorEvents::take(const QJsonObject &value)
{
    if (m_given.size() >= MaxPerPage)
        return false;
    const QString key = QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact));
    if (m_given.contains(key))
        return false;
    m_given.insert(key);
    return true;
}
