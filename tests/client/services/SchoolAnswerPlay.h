#pragma once

#include "HostedHttpOperator.h"

#include <SchoolAnswerOutcomes.h>
#include <SchoolSim.h>

#include <QJsonObject>
#include <QString>

#include <functional>

namespace testsupport {

// One reader made for one row: it sends its request, tells what the student
// sees, and is closed (or its page left) as its window does it.
struct ReaderRun
{
    std::function<void()> send;
    std::function<QString()> seen;
    std::function<void()> close;
};

// The request a reader's row plays: its path (with its leading "/"), the
// answer it reads, and its method.
struct ReaderRequest
{
    QString path;
    QJsonObject answer;
    QString method = QStringLiteral("POST");
};

// Plays a reader against one outcome of kAllOutcomes, against the local
// school server through the hosted operator with which the reader sends:
// the reader is made, the server answers its path as the outcome asks
// (answered, refused, empty, not JSON, or held back by the server until the
// row has looked at the reader, while the time-out or another request's
// answer or failure on the same path is told, or until the reader was
// closed), the reader sends, and what the student sees is read. Every row
// ends with the reader closed and every request sent in it ended.
class SchoolAnswerPlay
{
public:
    SchoolAnswerPlay(SchoolSim &sim, HostedHttpOperator &http)
        : m_sim(sim)
        , m_http(http)
    {
    }

    // afterClose: what the student sees once the reader was closed and its
    // own answer came all the same.
    QString play(const ReaderRequest &request, Outcome outcome, const std::function<ReaderRun()> &make,
                 const std::function<QString()> &afterClose);

private:
    bool route(const ReaderRequest &request, const QJsonObject &extra);
    // Another request on the same path, told apart by the server by its
    // "otherRequest", answered at once as reply says; returns once ended.
    void sendOther(const ReaderRequest &request, QJsonObject reply);
    // The id of the request last sent on the path.
    int lastRequestId(const QString &path) const;

    SchoolSim &m_sim;
    HostedHttpOperator &m_http;
    int m_rows = 0;
};

} // namespace testsupport
