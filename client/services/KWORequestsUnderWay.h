#pragma once

#include <QJsonObject>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class IKWOHttpOperator;

// The one road by which a reader hears the school's answers to its own
// requests. The reader owns one (a member or a child: it ends with its
// owner), sends through it, and hears from it alone: answered() for an
// answer of the shape it reads, failed() for everything else that ends one
// of its requests (a refusal or network error, a time-out, an empty answer,
// an answer of the wrong shape). A request is told once, save that a
// time-out is told at once and the answer that still comes after it (the
// school may have done what was asked) is told as well; the failure that
// ends a timed-out request without an answer is not told again. Answers
// and failures of other requests, though they went to the same path, are
// never told. clear() forgets the requests under way where their page or
// lesson is left, so that their late answers act on nothing.
class KWORequestsUnderWay : public QObject
{
    Q_OBJECT
public:
    // How a request ended without an answer the reader can read.
    enum class Failure { Refused, TimedOut, Empty, WrongShape };
    Q_ENUM(Failure)

    // What a reader reads of a successful answer ("success" not false):
    // any JSON object, or one whose "data" is an object. A refusal
    // ("success": false) is handed on as answered, whatever its data.
    enum class Shape { Object, DataObject };

    // Sends through the network centre's shared operator.
    explicit KWORequestsUnderWay(QObject *parent = nullptr);
    KWORequestsUnderWay(IKWOHttpOperator *httpOperator, QObject *parent);

    // Sends through another operator (not owned; null sends nothing); the
    // requests under way on the earlier one are forgotten.
    void setOperator(IKWOHttpOperator *httpOperator);
    // The operator, or null once it is gone.
    IKWOHttpOperator *httpOperator() const;

    // Posts with the common header of the signed-in student to the
    // configured host; the request id, or -1 when nothing was sent.
    int post(const QJsonObject &body, const QString &path, Shape shape = Shape::Object);
    int post(const QJsonObject &header, const QJsonObject &body, const QString &path, const QString &host,
             Shape shape = Shape::Object);
    int get(const QJsonObject &header, const QJsonObject &params, const QString &path, const QString &host,
            Shape shape = Shape::Object);

    bool contains(int requestId) const { return m_underWay.contains(requestId); }
    bool isEmpty() const { return m_underWay.isEmpty(); }
    // The requests under way answer nothing any more.
    void clear() { m_underWay.clear(); }

    // Whether a reply's "errorCode" ended the user's session elsewhere.
    static bool isKickOffCode(const QString &errorCode);
    // Whether an answer says it succeeded: "success" true, or "code"
    // "SUCCESS" where there is no "success".
    static bool isSuccess(const QJsonObject &answer);

signals:
    // path: the path the answer came from.
    void answered(int requestId, const QString &path, const QJsonObject &answer);
    // where: the request's URL as the operator tells it (its path where it
    // tells none); status: the HTTP status, 0 without one.
    void failed(int requestId, const QString &where, KWORequestsUnderWay::Failure why, int status);

private slots:
    void onFinished(const QString &path, const QJsonObject &answer, const QString &requestUrl);
    void onFailed(int requestId, const QString &path, int status, const QString &requestUrl);
    void onTimedOut(int requestId, const QString &path);

private:
    struct UnderWay
    {
        Shape shape = Shape::Object;
        bool timedOut = false;
    };

    int keep(int requestId, Shape shape);
    bool take(int requestId, UnderWay *request);

    IKWOHttpOperator *m_operator = nullptr;
    QPointer<QObject> m_object;
    QHash<int, UnderWay> m_underWay;
};
