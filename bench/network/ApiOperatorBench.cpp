// Requests per second of the network centre's school API operator (JSON
// POSTs through KWONetworkCenter, answers as signals, the way the client's
// windows use it) against a bare QNetworkAccessManager loop that sends the
// same requests and parses the same answers, both on the local school
// server, with 1 or 8 requests in flight.
//
// Both sides send a POST's header and body in two writes, so on loopback
// each POST also waits for the server's delayed acknowledgement; the GET
// forms (a short answer, no body) show the cost of the code itself.
#include "BenchEventWait.h"
#include "NetworkBenchMain.h"
#include "OperatorReplies.h"

#include "SchoolSim.h"

#include <kwonetwork/KWONetworkCenter.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <benchmark/benchmark.h>

namespace {

constexpr int kBatch = 100;
constexpr int kBatchTimeoutMs = 60000;
const QString kPath = QStringLiteral("tav/learning/studentWin/user/live/v2/status");
const QString kGetPath = QStringLiteral("ping");

enum Method { Post, Get };

testsupport::SchoolSim &sim()
{
    static testsupport::SchoolSim server;
    return server;
}

QString host()
{
    return QString::fromStdString(sim().baseUrl());
}

// The headers the client's main window sets on every request once logged in.
QJsonObject commonHeader()
{
    return QJsonObject{{"appVersion", "1.0.0"},    {"brand", "Linux 6.1"},       {"platform", "windows"},
                       {"osVersion", "Linux 6.1"}, {"appName", "kwoStudentApp"}, {"qvzStudentId", "30001"}};
}

QJsonObject requestHeader()
{
    return QJsonObject{{"Content-Type", "application/json"}};
}

// A live-status body as the lesson controller sends it.
QJsonObject statusBody()
{
    return QJsonObject{{"ryId", "tav_s_30001"},       {"courseId", "9001"},      {"lessonId", "L9001-1"},
                       {"diyLessonId", "90011"},      {"qvzStudentId", "30001"}, {"teacehrRoomId", "880001"},
                       {"assistantRoomId", "880011"}, {"teacherId", "501"},      {"assistantId", "601"}};
}

void setRate(benchmark::State &state, int failures)
{
    if (failures > 0)
        state.SkipWithError("some requests failed or timed out");
    state.counters["requests_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBatch,
                                                               benchmark::Counter::kIsRate);
}

// Runs kBatch requests keeping `inFlight` of them under way: issue() sends
// one, and the caller's answer handler calls answered() for each answer.
class Window
{
public:
    Window(int inFlight, std::function<void()> issue)
        : m_inFlight(inFlight)
        , m_issue(std::move(issue))
    {
    }

    // False when the batch did not end within its bound.
    bool runBatch()
    {
        m_issued = 0;
        m_answered = 0;
        m_wait.reset();
        for (int i = 0; i < m_inFlight && m_issued < kBatch; ++i)
            issueOne();
        return m_wait.run(kBatchTimeoutMs);
    }

    void answered(bool ok)
    {
        if (!ok)
            ++m_failures;
        ++m_answered;
        if (m_issued < kBatch)
            issueOne();
        else if (m_answered == m_issued)
            m_wait.done();
    }

    int failures() const { return m_failures; }

private:
    void issueOne()
    {
        ++m_issued;
        m_issue();
    }

    const int m_inFlight;
    std::function<void()> m_issue;
    BenchEventWait m_wait;
    int m_issued = 0;
    int m_answered = 0;
    int m_failures = 0;
};

template <Method method>
void BM_KwoHttpOperator(benchmark::State &state)
{
    if (!sim().ok()) {
        state.SkipWithError("school-sim did not start");
        return;
    }
    IKWOHttpOperator *http = KWONetworkCenter::getInstance(nullptr)->getIKWOHttpOperator();
    http->setCommonHeader(commonHeader());
    const QJsonObject header = requestHeader();
    const QJsonObject body = statusBody();
    const QString base = host();
    Window window(static_cast<int>(state.range(0)), [&] {
        if (method == Post)
            http->post(header, body, kPath, base);
        else
            http->get(QJsonObject(), QJsonObject(), kGetPath, base);
    });
    OperatorReplies replies(http->getObject(), [&](bool ok) { window.answered(ok); });
    for (auto _ : state) {
        if (!window.runBatch()) {
            state.SkipWithError("a batch did not end in time");
            return;
        }
    }
    setRate(state, window.failures());
}
BENCHMARK_TEMPLATE(BM_KwoHttpOperator, Post)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_KwoHttpOperator, Get)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same POSTs through one bare QNetworkAccessManager: headers set, the
// body serialised, the answer read and parsed, nothing else.
template <Method method>
void BM_PlainNetworkAccessManager(benchmark::State &state)
{
    if (!sim().ok()) {
        state.SkipWithError("school-sim did not start");
        return;
    }
    QNetworkAccessManager manager;
    const QJsonObject header = requestHeader();
    const QJsonObject common = commonHeader();
    const QJsonObject body = statusBody();
    const QUrl url(host() + (method == Post ? kPath : kGetPath));
    Window window(static_cast<int>(state.range(0)), [&] {
        QNetworkRequest request(url);
        for (const QJsonObject *source : {&header, &common}) {
            if (method == Get && source == &header)
                continue;
            for (auto it = source->begin(); it != source->end(); ++it)
                request.setRawHeader(it.key().toUtf8(), it.value().toString().toUtf8());
        }
        if (method == Get)
            manager.get(request);
        else
            manager.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    });
    QObject::connect(&manager, &QNetworkAccessManager::finished, [&](QNetworkReply *reply) {
        bool ok = reply->error() == QNetworkReply::NoError;
        if (ok) {
            const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
            ok = answer.value(QStringLiteral("success")).toBool();
        }
        reply->deleteLater();
        window.answered(ok);
    });
    for (auto _ : state) {
        if (!window.runBatch()) {
            state.SkipWithError("a batch did not end in time");
            return;
        }
    }
    setRate(state, window.failures());
}
BENCHMARK_TEMPLATE(BM_PlainNetworkAccessManager, Post)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_PlainNetworkAccessManager, Get)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runNetworkBenchmarks(argc, argv);
}
