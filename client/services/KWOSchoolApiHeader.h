#pragma once

#include <QJsonObject>

// The header of a school API request, filled from the application
// properties of the logged-in student.
class KWOSchoolApiHeader
{
public:
    static QJsonObject make();
};
