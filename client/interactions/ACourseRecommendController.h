#pragma once

#include "interactions/CardHttpLink.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariantMap>

// Fetches the course the teacher recommends from the school API and hands
// the reply's "data" on as a map.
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
    void slotRequestReturn(QString api, QJsonObject jsonObj, QString requestUrl);
    void slotHttpRequestError(QString urlPath, int errCode, QString requestUrl);
    void slotHttpTimeOut(QString api);

private:
    CardHttpLink m_http;
};
