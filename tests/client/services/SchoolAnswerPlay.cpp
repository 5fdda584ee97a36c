#include "SchoolAnswerPlay.h"

#include <QtTestHelpers.h>

#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace testsupport {

namespace {

const QJsonObject kRefused{{"status", 500}, {"json", QJsonObject{{"success", false}}}};

bool isGet(const ReaderRequest &request)
{
    return request.method == QLatin1String("GET");
}

} // namespace

bool SchoolAnswerPlay::route(const ReaderRequest &request, const QJsonObject &extra)
{
    QJsonObject route{{"method", request.method}, {"path", request.path}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        route.insert(it.key(), it.value());
    return m_sim.addRoute(QJsonDocument(route).toJson(QJsonDocument::Compact).toStdString());
}

int SchoolAnswerPlay::lastRequestId(const QString &path) const
{
    const int withSlash = m_http.lastRequestId(path);
    return withSlash >= 0 ? withSlash : m_http.lastRequestId(path.mid(1));
}

void SchoolAnswerPlay::sendOther(const ReaderRequest &request, QJsonObject reply)
{
    const bool get = isGet(request);
    reply.insert(get ? "query" : "bodyHas",
                 get ? QJsonObject{{"otherRequest", "1"}} : QJsonObject{{"otherRequest", 1}});
    ASSERT_TRUE(route(request, reply));
    QObject *http = m_http.getObject();
    QSignalSpy finished(http, SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)));
    QSignalSpy failed(http, SIGNAL(sglHttpRequestFailed(int, QString, int, QString)));
    const QJsonObject header{{"Content-Type", "application/json"}};
    const QJsonObject other{{"otherRequest", 1}};
    const int id = get ? m_http.get(header, other, request.path.mid(1), QString())
                       : m_http.post(header, other, request.path.mid(1), QString());
    ASSERT_TRUE(waitUntil([&] { return hasEnded(finished, failed, id); }));
}

QString SchoolAnswerPlay::play(const ReaderRequest &request, Outcome outcome, const std::function<ReaderRun()> &make,
                               const std::function<QString()> &afterClose)
{
    QObject *http = m_http.getObject();
    QSignalSpy finished(http, SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)));
    QSignalSpy failures(http, SIGNAL(sglHttpRequestFailed(int, QString, int, QString)));
    // A request the reader sent in this row (one it sends on an answer, say)
    // reaches the server and ends before the next row clears the server's
    // record: the row's own requests never count in another row.
    const int sentBefore = m_http.sentIds().size();
    const auto everyRequestEnded = [&] {
        const QList<int> sent = m_http.sentIds().mid(sentBefore);
        return std::all_of(sent.begin(), sent.end(),
                           [&](int id) { return id < 0 || hasEnded(finished, failures, id); });
    };
    // The name under which the server holds the row's own answer while the
    // row looks at the reader with that answer still owed: the row's own, as
    // a released name holds nothing back until the server's routes are reset.
    const std::string ownAnswer = "own answer of row " + std::to_string(++m_rows);
    // Made first: what the reader asks on its way to the row (a page it
    // opens, a lesson it joins) is answered as the school usually does.
    ReaderRun run = make();
    const QJsonObject answer{{"json", request.answer}};
    switch (outcome) {
    case Outcome::OwnAnswer:
        route(request, answer);
        break;
    case Outcome::OwnFailure:
        route(request, kRefused);
        break;
    case Outcome::OwnEmptyAnswer:
        route(request, QJsonObject{{"json", QJsonObject()}});
        break;
    case Outcome::OwnWrongShape:
        route(request, QJsonObject{{"body", "<html>busy</html>"}});
        break;
    case Outcome::OwnTimeOut:
    case Outcome::OtherAnswer:
    case Outcome::OtherFailure:
    case Outcome::AnswerAfterClose:
        route(request, QJsonObject{{"json", request.answer}, {"hold", QString::fromStdString(ownAnswer)}});
        break;
    }
    const int before = lastRequestId(request.path);
    run.send();
    const int own = lastRequestId(request.path);
    EXPECT_NE(own, before) << "the reader sent nothing";
    const auto ownEnded = [&] { return hasEnded(finished, failures, own); };
    QString seen;
    switch (outcome) {
    case Outcome::OwnTimeOut:
        // As the operator's timer tells it, by the path and by the id.
        QMetaObject::invokeMethod(http, "sglhttptimeout", Q_ARG(QString, request.path));
        QMetaObject::invokeMethod(http, "sglHttpRequestTimedOut", Q_ARG(int, own), Q_ARG(QString, request.path));
        seen = run.seen();
        break;
    case Outcome::OtherAnswer:
        sendOther(request, answer);
        seen = run.seen();
        break;
    case Outcome::OtherFailure:
        sendOther(request, kRefused);
        seen = run.seen();
        break;
    case Outcome::AnswerAfterClose:
        run.close();
        EXPECT_TRUE(m_sim.release(ownAnswer));
        EXPECT_TRUE(waitUntil(ownEnded));
        processEventsFor(50);
        EXPECT_TRUE(waitUntil(everyRequestEnded));
        return afterClose();
    default:
        EXPECT_TRUE(waitUntil(ownEnded));
        processEventsFor(50);
        seen = run.seen();
        break;
    }
    // The row's own request ends before the next row begins.
    EXPECT_TRUE(m_sim.release(ownAnswer));
    EXPECT_TRUE(waitUntil(ownEnded));
    processEventsFor(20);
    run.close();
    EXPECT_TRUE(waitUntil(everyRequestEnded));
    return seen;
}

} // namespace testsupport
