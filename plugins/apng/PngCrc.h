#pragma once

#include <QtGlobal>

namespace apng {

// CRC-32 of PNG chunks (ISO 3309), continued from a previous value.
quint32 pngCrc32(const char *data, int length, quint32 crc = 0);

} // namespace apng
