#pragma once

#include <QList>

// The classroom codes the client registers with the SDK bridge, one row of
// ClassroomCodeTable.cpp each, in the order they are registered.
class ClassroomCodeTable
{
public:
    static QList<int> codes();
};
