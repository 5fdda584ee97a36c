/*
 * Pairs a page's request with its id and stores the answer until QCefView::responseQCefQuery reads
 * it.
 */
#include "qcefview/QCefQuery.h"

QCefQuery::QCefQuery(const QString &request, qint64 id)
    : m_request(request)
    , m_id(id)
{
}

void QCefQuery::setResponseResult(bool success, const QString &response, int error)
{
    m_success = success;
    m_response = response;
    m_error = error;
}
