#pragma once

#include <QJsonObject>
#include <QSet>
#include <QString>

// The error events of one interaction page, made fit to leave the client:
// addresses without their query or fragment, the page's text cut to a
// bound, a repeat of an event already given left out, and at most
// MaxPerPage events until the next page.
class PageErrorEvents
{
public:
    static constexpr int MaxTextChars = 500;
    static constexpr int MaxPerPage = 20;

    // A new page: every event may come once more.
    void reset();

    // The event value of a console error or a failed resource; false (and
    // nothing in value) when it repeats an earlier one or the page has had
    // its share.
    bool consoleError(const QString &message, const QString &source, int line, QJsonObject *value);
    bool resourceError(const QString &requestUrl, qint64 length, QJsonObject *value);

    // The address without its query and fragment.
    static QString withoutQuery(const QString &url);

private:
    bool take(const QJsonObject &value);

    QSet<QString> m_given;
};
