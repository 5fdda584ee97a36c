#pragma once

#include <QtGlobal>

// Role of the program that records dots; copied into every dot. Only the
// value 3 (the student client) selects a configuration group of its own.
enum ET_Role : qint32 { ET_Role_Default = 1, ET_Role_Client = 3 };
