#include "services/KWORequestsUnderWay.h"

int KWORequestsUnderWay::add(int requestId)
{
    if (requestId >= 0)
        m_ids.insert(requestId);
    return requestId;
}

bool KWORequestsUnderWay::take(int requestId)
{
    return m_ids.remove(requestId);
}
