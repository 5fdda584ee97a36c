/*
 * Makes keys and values fit for one bracketed log field. Both public calls share one routine,
 * which first finds the cut in the raw bytes and then escapes what is kept, byte by byte.
 */
#include "rycommon/rylog/LogValueText.h"

namespace RYL {

std::string LogValueText::of(const std::string &value, size_t limit)
{
    return escaped(value, limit, false);
}

std::string LogValueText::ofKey(const std::string &key)
{
    return escaped(key, kLimit, true);
}

std::string LogValueText::escaped(const std::string &value, size_t limit, bool key)
{
    size_t end = value.size();
    bool cut = false;
    if (end > limit) {
        // The limit counts raw bytes, so escapes can make the result longer than it. With limit 4
        // and "abc" plus a two-byte character, value[4] is a continuation byte, so the cut moves
        // back to 3.
        end = limit;
        // Not inside a UTF-8 sequence.
        while (end > 0 && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80)
            --end;
        cut = true;
    }
    static const char hex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(end + (cut ? 3 : 0));
    for (size_t i = 0; i < end; ++i) {
        const unsigned char c = static_cast<unsigned char>(value[i]);
        if (c == '\n') {
            text += "\\n";
        } else if (c == '\r') {
            text += "\\r";
        } else if (c == '\t') {
            text += "\\t";
        } else if (c == '\\') {
            // The escape itself, so that no value spells an escaped bracket
            // that reads as one the log wrote.
            text += "\\\\";
        } else if (c < 0x20 || c == 0x7F || c == '[' || c == ']' || (c == '=' && key)) {
            // "[" is 0x5B and becomes "\x5B".
            text += "\\x";
            text += hex[c >> 4];
            text += hex[c & 0x0F];
        } else {
            text += static_cast<char>(c);
        }
    }
    if (cut)
        text += "...";
    return text;
}

} // namespace RYL
