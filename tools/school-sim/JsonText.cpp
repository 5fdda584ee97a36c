/*
 * Wraps jsoncpp for strict whole-text parsing and compact writing, and repairs byte strings that
 * may not be UTF-8. compact writes non-ASCII text unescaped, so a string made from raw bytes needs
 * validUtf8 first. The functions share no state, and parse and readCount leave their out argument
 * untouched when they fail.
 */
#include "school-sim/JsonText.h"

#include <json/reader.h>
#include <json/writer.h>

#include <memory>

namespace schoolsim {
namespace jsontext {

bool parse(const std::string &text, Json::Value &out, std::string &error)
{
    Json::CharReaderBuilder builder;
    // Without this, text after the first complete value, as in "{} x", would be ignored and the
    // parse would succeed.
    builder["failIfExtra"] = true;
    builder["rejectDupKeys"] = false;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    Json::Value value;
    if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors)) {
        error = errors.empty() ? std::string("invalid JSON") : errors;
        while (!error.empty() && (error.back() == '\n' || error.back() == ' '))
            error.pop_back();
        return false;
    }
    out = std::move(value);
    return true;
}

std::string compact(const Json::Value &value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}

namespace {
// Length of the valid UTF-8 sequence starting at i, or 0 when it is invalid.
size_t sequenceLength(const std::string &s, size_t i)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80)
        return 1;
    size_t length = 0;
    // Only the second byte's range depends on the lead: E0 80 80 fails since 80 lies below A0,
    // while later bytes just need 80 to BF.
    unsigned char min2 = 0x80, max2 = 0xBF; // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            min2 = 0xA0; // no overlong forms
        if (lead == 0xED)
            max2 = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            min2 = 0x90;
        if (lead == 0xF4)
            max2 = 0x8F; // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (i + length > s.size())
        return 0;
    if (byte(i + 1) < min2 || byte(i + 1) > max2)
        return 0;
    for (size_t k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
            return 0;
    }
    return length;
}
} // namespace

std::string validUtf8(const std::string &bytes)
{
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        const size_t length = sequenceLength(bytes, i);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            // Skipping one byte, not the whole attempt, finds the next good character: E2 82 41
            // gives two U+FFFD and then "A".
            ++i;
        } else {
            out.append(bytes, i, length);
            i += length;
        }
    }
    return out;
}

bool readCount(const Json::Value &object, const char *key, Json::Int64 &out, std::string &error)
{
    // An absent member keeps what the caller put in out, which therefore serves as the default.
    if (!object.isMember(key))
        return true;
    const Json::Value &value = object[key];
    // isIntegral also admits a real without a fraction, so 5.0 reads as 5; isInt64 is tested first
    // because asInt64 throws outside its range.
    if (!value.isIntegral() || !value.isInt64() || value.asInt64() < 0) {
        error = std::string("\"") + key + "\" must be a non-negative integer";
        return false;
    }
    out = value.asInt64();
    return true;
}

} // namespace jsontext
} // namespace schoolsim
