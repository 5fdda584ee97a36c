#pragma once

#include "services/KWORequestsUnderWay.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariantMap>

// Fetches the course the teacher recommends from the school API and hands
// the reply's "data" on as a map; a refusal, a failure or an answer without
// a recommendation hands nothing on.
class ACourseRecommendController : public QObject
{
    Q_OBJECT
public:
    explicit ACourseRecommendController(QObject *parent = nullptr);

    void getRecommendList();
    void setHttpOperator(IKWOHttpOperator *httpOperator) { m_http.setOperator(httpOperator); }

signals:
    void sigRecommendData(QVariantMap mapData);

public slots:
    // The answer to this card's own request, and its failure.
    void slotAnswered(int requestId, const QString &api, const QJsonObject &jsonObj);
    void slotFailed(int requestId, const QString &api, KWORequestsUnderWay::Failure why, int status);

private:
    KWORequestsUnderWay m_http;
};
