//
//  W A R N I N G
//  -------------
//
// This file is not part of the RyCommon API. It exists for the convenience of
// the SDK's own libraries (sdk/) and may change from version to version
// without notice, or even be removed.
//

#pragma once

#include "rycommon/RyCommonExport.h"

#include <string>
#include <vector>

namespace RYL {

// Text conversions and byte-wise text helpers.
//
// The system's narrow ("ANSI") encoding is UTF-8 here; wide texts hold one
// code point per wchar_t. GBK means code page 936. Every conversion stops at
// the first zero character; a character that does not convert becomes
// U+FFFD in wide and UTF-8 text and "?" in GBK text.
class RYCOMMON_API UtilsString
{
public:
    UtilsString();
    UtilsString(const UtilsString &other);
    UtilsString &operator=(const UtilsString &other);
    virtual ~UtilsString();

    static std::string UnicodeToAnsi(const std::wstring &text);
    static std::wstring AnsiToUnicode(const std::string &text);
    static std::string UnicodeToUTF8(const std::wstring &text);
    static std::wstring UTF8ToUnicode(const char *text);
    static std::string UTF8ToAnsi(const char *text);
    static std::string AnsiToUTF8(const char *text);
    static std::string UTF16_To_GBK(const std::wstring &text);
    static std::wstring GBK_To_UTF16(const std::string &text);
    static std::string UTF16_To_UTF8(const std::wstring &text);
    static std::wstring UTF8_To_UTF16(const std::string &text);
    static std::string UTF8_To_GBK(const std::string &text);
    static std::string GBK_To_UTF8(const std::string &text);

    // True when s is empty or only zero bytes.
    static bool is_null(const std::string &s);
    // True when s is empty or only decimal digits.
    static bool is_integer(const std::string &s);
    // Digits and dots with an optional leading sign and trailing "%"; a dot
    // may neither follow the sign nor end the text.
    static bool is_number(const std::string &s);
    // True when s is empty or only ASCII letters.
    static bool is_letter(const std::string &s);
    std::string join(const std::string &a, const std::string &b);
    // Pieces between separators; maxPieces 0 means no limit (the rest of s
    // is dropped once maxPieces pieces were taken).
    static std::vector<std::string> split_string(const std::string &s, const std::string &separator, int maxPieces);
    // Every occurrence of from replaced by to, left to right; an empty from
    // leaves s unchanged.
    static std::string replace(const std::string &s, const std::string &from, const std::string &to);
    static std::string lowerCase(const std::string &s);
    static std::string upperCase(const std::string &s);
    // True when s is not empty and its first byte is none of the bytes of set.
    static bool startsWith(const std::string &s, const std::string &set);
    // True when s holds a byte that is none of the bytes of set.
    static bool endWith(const std::string &s, const std::string &set);
    // s without leading and trailing bytes of set; a text made only of such
    // bytes comes back unchanged.
    static std::string trim(const std::string &s, const std::string &set);
    static std::string ltrim(const std::string &s, const std::string &set);
    static std::string rtrim(const std::string &s, const std::string &set);
    // Letters, digits and "-_.~" kept, space as "+", other bytes as %XX.
    static std::string UrlEncoder(const std::string &s);
    // "+" as space, %XX as one byte; a "%" without two hex digits is kept.
    static std::string UrlDecoder(const std::string &s);
    static char *text();
};

} // namespace RYL
