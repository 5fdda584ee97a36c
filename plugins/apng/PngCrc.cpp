/*
 * Computes the CRC bytewise from a table built on the first call. Inverting on entry and on return
 * lets one call's result continue in the next.
 */
#include "apng/PngCrc.h"

namespace apng {

namespace {

struct CrcTable
{
    quint32 entries[256];
    CrcTable()
    {
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
    }
};

} // namespace

quint32 pngCrc32(const char *data, int length, quint32 crc)
{
    static const CrcTable table;
    crc = ~crc;
    for (int i = 0; i < length; ++i)
        crc = table.entries[(crc ^ quint8(data[i])) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

} // namespace apng
