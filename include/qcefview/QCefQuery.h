#pragma once

#include "qcefview/qcefview_global.h"

#include <QString>

// One query that a page sent to native code through QCefQuery({request,
// onSuccess, onFailure}). The view hands it to onQCefQueryRequest; the
// answer goes back with QCefView::responseQCefQuery after setResponseResult.
class QCEFVIEW_EXPORT QCefQuery
{
public:
    QCefQuery() = default;
    QCefQuery(const QString &request, qint64 id);

    const QString &request() const { return m_request; }
    qint64 id() const { return m_id; }

    const QString &response() const { return m_response; }
    bool result() const { return m_success; }
    int error() const { return m_error; }

    void setResponseResult(bool success, const QString &response, int error = 0);

private:
    QString m_request;
    qint64 m_id = -1;
    QString m_response;
    bool m_success = false;
    int m_error = 0;
};
