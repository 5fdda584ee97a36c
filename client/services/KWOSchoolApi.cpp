/*
 * Builds reply paths with one leading slash, whichever form the row holds.
 */
#include "services/KWOSchoolApi.h"

QString KWOSchoolApi::replyPath(Request request)
{
    return QLatin1Char('/') + QLatin1String(relative(request));
}
