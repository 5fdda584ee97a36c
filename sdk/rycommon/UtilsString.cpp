#include "rycommon/UtilsString.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <algorithm>
#include <iconv.h>

namespace RYL {

namespace {
constexpr wchar_t kReplacement = 0xFFFD;

std::string untilZero(const std::string &s)
{
    const auto zero = s.find('\0');
    return zero == std::string::npos ? s : s.substr(0, zero);
}

std::wstring untilZero(const std::wstring &s)
{
    const auto zero = s.find(L'\0');
    return zero == std::wstring::npos ? s : s.substr(0, zero);
}

std::wstring decodeUtf8(const std::string &in)
{
    std::wstring out;
    size_t i = 0;
    const size_t n = in.size();
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(in[i]);
        if (c == 0)
            break;
        int extra = 0;
        uint32_t cp = 0;
        uint32_t minimum = 0;
        if (c < 0x80) {
            out.push_back(static_cast<wchar_t>(c));
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, cp = c & 0x1F, minimum = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, cp = c & 0x0F, minimum = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, cp = c & 0x07, minimum = 0x10000;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool ok = true;
        for (int k = 0; k < extra; ++k, ++j) {
            if (j >= n || (static_cast<unsigned char>(in[j]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (static_cast<unsigned char>(in[j]) & 0x3F);
        }
        if (!ok || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(kReplacement);
            i = ok ? j : i + 1;
            continue;
        }
        out.push_back(static_cast<wchar_t>(cp));
        i = j;
    }
    return out;
}

std::string encodeUtf8(const std::wstring &in)
{
    std::string out;
    for (wchar_t w : in) {
        uint32_t cp = static_cast<uint32_t>(w);
        if (cp == 0)
            break;
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            cp = 0xFFFD;
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

// Length of the UTF-8 sequence that begins with byte c (1 for a stray byte).
size_t utf8Length(unsigned char c)
{
    if ((c & 0xE0) == 0xC0)
        return 2;
    if ((c & 0xF0) == 0xE0)
        return 3;
    if ((c & 0xF8) == 0xF0)
        return 4;
    return 1;
}

// Converts with iconv; an input character that does not convert is replaced
// by `replacement` (already in the target encoding) and skipped.
std::string convert(const std::string &in, const char *to, const char *from, const std::string &replacement,
                    bool utf8Source)
{
    iconv_t cd = ::iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::string();
    std::string out;
    std::string input = in;
    char *src = input.data();
    size_t srcLeft = input.size();
    char buffer[1024];
    while (srcLeft > 0) {
        char *dst = buffer;
        size_t dstLeft = sizeof(buffer);
        const size_t r = ::iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        const int error = errno;
        out.append(buffer, sizeof(buffer) - dstLeft);
        if (r != static_cast<size_t>(-1) || error == E2BIG)
            continue;
        // EILSEQ or EINVAL: the character at src does not convert.
        out += replacement;
        const size_t unit = utf8Source ? utf8Length(static_cast<unsigned char>(*src)) : 1;
        const size_t skip = std::min(unit, srcLeft);
        src += skip;
        srcLeft -= skip;
    }
    char *dst = buffer;
    size_t dstLeft = sizeof(buffer);
    ::iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    out.append(buffer, sizeof(buffer) - dstLeft);
    ::iconv_close(cd);
    return out;
}

std::string gbkFromUtf8(const std::string &utf8)
{
    // Decoding and encoding again makes the input valid UTF-8 first.
    return convert(encodeUtf8(decodeUtf8(utf8)), "GBK", "UTF-8", "?", true);
}

bool isHex(char c)
{
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c - 'A' + 10;
}
} // namespace

UtilsString::UtilsString() = default;
UtilsString::UtilsString(const UtilsString &) = default;
UtilsString &UtilsString::operator=(const UtilsString &) = default;
UtilsString::~UtilsString() = default;

std::string UtilsString::UnicodeToAnsi(const std::wstring &text)
{
    return encodeUtf8(untilZero(text));
}
std::wstring UtilsString::AnsiToUnicode(const std::string &text)
{
    return decodeUtf8(untilZero(text));
}
std::string UtilsString::UnicodeToUTF8(const std::wstring &text)
{
    return encodeUtf8(untilZero(text));
}
std::wstring UtilsString::UTF8ToUnicode(const char *text)
{
    return text ? decodeUtf8(text) : std::wstring();
}
std::string UtilsString::UTF8ToAnsi(const char *text)
{
    return encodeUtf8(UTF8ToUnicode(text));
}
std::string UtilsString::AnsiToUTF8(const char *text)
{
    return encodeUtf8(UTF8ToUnicode(text));
}
std::string UtilsString::UTF16_To_UTF8(const std::wstring &text)
{
    return encodeUtf8(untilZero(text));
}
std::wstring UtilsString::UTF8_To_UTF16(const std::string &text)
{
    return decodeUtf8(untilZero(text));
}

std::string UtilsString::UTF16_To_GBK(const std::wstring &text)
{
    return gbkFromUtf8(encodeUtf8(untilZero(text)));
}

std::wstring UtilsString::GBK_To_UTF16(const std::string &text)
{
    return decodeUtf8(GBK_To_UTF8(text));
}

std::string UtilsString::UTF8_To_GBK(const std::string &text)
{
    return gbkFromUtf8(untilZero(text));
}

std::string UtilsString::GBK_To_UTF8(const std::string &text)
{
    return convert(untilZero(text), "UTF-8", "GBK", "\xEF\xBF\xBD", false);
}

bool UtilsString::is_null(const std::string &s)
{
    return s.find_first_not_of('\0') == std::string::npos;
}

bool UtilsString::is_integer(const std::string &s)
{
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

bool UtilsString::is_number(const std::string &s)
{
    const size_t n = s.size();
    for (size_t i = 0; i < n; ++i) {
        const char c = s[i];
        if (i == 0 && (c == '+' || c == '-'))
            continue;
        if (i == 1 && c == '.' && (s[0] == '+' || s[0] == '-'))
            return false;
        if (i == n - 1) {
            if (c == '%')
                continue;
            if (c == '.')
                return false;
        }
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.')
            return false;
    }
    return true;
}

bool UtilsString::is_letter(const std::string &s)
{
    for (char c : s)
        if (!std::isalpha(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) > 0x7F)
            return false;
    return true;
}

std::string UtilsString::join(const std::string &a, const std::string &b)
{
    return a + b;
}

std::vector<std::string> UtilsString::split_string(const std::string &s, const std::string &separator, int maxPieces)
{
    std::vector<std::string> pieces;
    if (separator.empty())
        return pieces;
    size_t pos = 0;
    while (true) {
        const size_t found = s.find(separator, pos);
        if (found == std::string::npos) {
            pieces.push_back(s.substr(pos));
            break;
        }
        pieces.push_back(s.substr(pos, found - pos));
        pos = found + separator.size();
        if (maxPieces != 0 && static_cast<int>(pieces.size()) == maxPieces)
            break;
    }
    if (maxPieces > 0 && static_cast<int>(pieces.size()) > maxPieces)
        pieces.resize(static_cast<size_t>(maxPieces));
    return pieces;
}

std::string UtilsString::replace(const std::string &s, const std::string &from, const std::string &to)
{
    if (from.empty())
        return s;
    std::string out = s;
    size_t pos = 0;
    while ((pos = out.find(from, pos)) != std::string::npos) {
        out.replace(pos, from.size(), to);
        pos += to.size();
    }
    return out;
}

std::string UtilsString::lowerCase(const std::string &s)
{
    std::string out = s;
    for (char &c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string UtilsString::upperCase(const std::string &s)
{
    std::string out = s;
    for (char &c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool UtilsString::startsWith(const std::string &s, const std::string &set)
{
    return !s.empty() && set.find(s[0]) == std::string::npos;
}

bool UtilsString::endWith(const std::string &s, const std::string &set)
{
    return s.find_first_not_of(set) != std::string::npos;
}

std::string UtilsString::trim(const std::string &s, const std::string &set)
{
    const size_t first = s.find_first_not_of(set);
    if (first == std::string::npos)
        return s;
    const size_t last = s.find_last_not_of(set);
    return s.substr(first, last - first + 1);
}

std::string UtilsString::ltrim(const std::string &s, const std::string &set)
{
    const size_t first = s.find_first_not_of(set);
    return first == std::string::npos ? std::string() : s.substr(first);
}

std::string UtilsString::rtrim(const std::string &s, const std::string &set)
{
    const size_t last = s.find_last_not_of(set);
    return last == std::string::npos ? std::string() : s.substr(0, last + 1);
}

std::string UtilsString::UrlEncoder(const std::string &s)
{
    static const char *hex = "0123456789ABCDEF";
    std::string out;
    for (char ch : s) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if ((c < 0x80 && std::isalnum(c)) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(ch);
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0x0F]);
        }
    }
    return out;
}

std::string UtilsString::UrlDecoder(const std::string &s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%' && i + 2 < s.size() && isHex(s[i + 1]) && isHex(s[i + 2])) {
            out.push_back(static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2])));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

char *UtilsString::text()
{
    return nullptr;
}

} // namespace RYL
