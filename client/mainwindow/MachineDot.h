#pragma once

#include <QString>

// The value of the analytics dot that describes the computer once a student
// is chosen: the JSON text of {"cpuInfo", "OSInfo", "gpuInfo", "memoryInfo",
// "maxSizeInfo"}, each the application property it describes, as text.
QString machineDotValue();
