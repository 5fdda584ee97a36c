#pragma once

#include <kwonetwork/IKWOHttpOperator.h>

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

// An HTTP operator that keeps what is posted and sends nothing; its signals
// are emitted by the test as replies of the client. Each post gets an id of
// its own, as the real operator's do; answer(), fail() and timeOut() tell
// the outcome of the newest unanswered request on a path, with its id, so
// that only a request the client really sent is answered.
class RecordingHttpOperator : public QObject, public IKWOHttpOperator
{
    Q_OBJECT
    Q_INTERFACES(IKWOHttpOperator)

public:
    struct Post
    {
        QJsonObject header;
        QJsonObject body;
        QString path;
        QString host;
        int id;
    };

    QObject *getObject() override { return this; }
    void setCommonHeader(QJsonObject) override {}
    void setCommonParam(QJsonObject) override {}
    int post(QJsonObject header, QJsonObject body, QString urlPath, QString host) override
    {
        posts.append({header, body, urlPath, host, ++m_lastId});
        return m_lastId;
    }
    int get(QJsonObject, QJsonObject, QString, QString) override { return 0; }
    void reservedRequest(QJsonObject, QJsonObject, QString, QString) override {}
    void reservedRequest(QJsonObject, QJsonObject, QString, QString, QString) override {}

    // The id of the newest unanswered post whose path ends with pathEnd;
    // -1 when none.
    int requestId(const QString &pathEnd) const
    {
        for (int i = posts.size() - 1; i >= 0; --i)
            if (posts.at(i).path.endsWith(pathEnd) && !m_answered.contains(posts.at(i).id))
                return posts.at(i).id;
        return -1;
    }

    // The reply of that post, carrying its id as "replayId"; the post counts
    // as answered then. False when there is none.
    bool answer(const QString &pathEnd, QJsonObject json)
    {
        const Post *sent = take(pathEnd);
        if (!sent)
            return false;
        json.insert("replayId", sent->id);
        emit sglHttpRequestFinish(QLatin1Char('/') + sent->path, json, url(*sent));
        return true;
    }
    // The request error of that post (both signals); it counts as answered.
    bool fail(const QString &pathEnd, int status = 500)
    {
        const Post *sent = take(pathEnd);
        if (!sent)
            return false;
        const int id = sent->id;
        const QString path = QLatin1Char('/') + sent->path;
        const QString sentUrl = url(*sent);
        emit sglHttpRequestError(path, status, sentUrl);
        emit sglHttpRequestFailed(id, path, status, sentUrl);
        return true;
    }
    // The time-out of that post (both signals); it stays under way.
    bool timeOut(const QString &pathEnd)
    {
        const Post *sent = find(requestId(pathEnd));
        if (!sent)
            return false;
        const int id = sent->id;
        const QString sentUrl = url(*sent);
        emit sglhttptimeout(sentUrl);
        emit sglHttpRequestTimedOut(id, sentUrl);
        return true;
    }

    QList<Post> posts;

signals:
    void sglHttpRequestFinish(QString urlPath, QJsonObject jsonObj, QString requestUrl);
    void sglHttpRequestError(QString urlPath, int errCode, QString requestUrl);
    void sglhttptimeout(QString api);
    void sglHttpRequestFailed(int requestId, QString urlPath, int errCode, QString requestUrl);
    void sglHttpRequestTimedOut(int requestId, QString api);

private:
    const Post *find(int id) const
    {
        for (const Post &sent : posts)
            if (sent.id == id)
                return &sent;
        return nullptr;
    }
    const Post *take(const QString &pathEnd)
    {
        const Post *sent = find(requestId(pathEnd));
        if (sent)
            m_answered.insert(sent->id);
        return sent;
    }
    static QString url(const Post &sent) { return QStringLiteral("https://school.example/") + sent.path; }

    int m_lastId = 0;
    QSet<int> m_answered;
};
