#include "ssound/EvaluationRequest.h"

#include <json/json.h>

#include <cstring>
#include <memory>

#include "ssound/ssound.h"

namespace ssoundengine {

namespace {

constexpr size_t kMaxTextBytes = 64 * 1024;
constexpr size_t kMaxRefTextBytes = 8 * 1024;
constexpr size_t kMaxWords = 512;

bool readObject(const char *text, Json::Value *out)
{
    if (!text)
        return false;
    const size_t len = strnlen(text, kMaxTextBytes + 1);
    if (len > kMaxTextBytes)
        return false;
    Json::CharReaderBuilder builder;
    builder["stackLimit"] = 32;
    builder["rejectDupKeys"] = false;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    if (!reader->parse(text, text + len, out, &errors))
        return false;
    return out->isObject();
}

int intMember(const Json::Value &object, const char *name, int fallback)
{
    const Json::Value &v = object[name];
    if (v.isInt())
        return v.asInt();
    if (v.isDouble() && v.asDouble() >= -2e9 && v.asDouble() <= 2e9)
        return static_cast<int>(v.asDouble());
    return fallback;
}

// Decodes one UTF-8 code point at i; advances i. Bad bytes count as one each.
unsigned nextCodePoint(const std::string &s, size_t &i)
{
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    unsigned cp = extra == 3 ? (c & 0x07) : extra == 2 ? (c & 0x0F) : extra == 1 ? (c & 0x1F) : c;
    size_t j = i + 1;
    for (int k = 0; k < extra; ++k, ++j) {
        if (j >= s.size() || (static_cast<unsigned char>(s[j]) & 0xC0) != 0x80) {
            ++i;
            return c;
        }
        cp = (cp << 6) | (static_cast<unsigned char>(s[j]) & 0x3F);
    }
    i = j;
    return cp;
}

bool isSpace(unsigned cp)
{
    return cp == ' ' || cp == '\t' || cp == '\n' || cp == '\r' || cp == 0x3000;
}
bool isHan(unsigned cp)
{
    return (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0x3400 && cp <= 0x4DBF);
}
bool isWordChar(unsigned cp)
{
    if (cp < 0x80)
        return (cp >= '0' && cp <= '9') || (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || cp == '\'';
    return !isSpace(cp) && !(cp >= 0x3000 && cp <= 0x303F) && !(cp >= 0xFF00 && cp <= 0xFF0F);
}

} // namespace

int EvaluationRequest::parse(const char *text)
{
    Json::Value root;
    if (!readObject(text, &root))
        return SSOUND_ERR_REQUEST;
    const Json::Value &audio = root["audio"];
    if (!audio.isObject())
        return SSOUND_ERR_AUDIO_FORMAT;
    const std::string audioType = audio["audioType"].isString() ? audio["audioType"].asString() : "";
    sampleRate = intMember(audio, "sampleRate", 0);
    channels = intMember(audio, "channel", 0);
    const int sampleBytes = intMember(audio, "sampleBytes", 0);
    if ((audioType != "wav" && audioType != "pcm") || sampleRate < 8000 || sampleRate > 96000 || sampleRate % 50 != 0
        || channels < 1 || channels > 2 || sampleBytes != 2)
        return SSOUND_ERR_AUDIO_FORMAT;
    vadEnable = intMember(root["vad"], "vadEnable", 0) == 1;
    const Json::Value &request = root["request"];
    if (!request.isObject())
        return SSOUND_ERR_REQUEST;
    coreType = request["coreType"].isString() ? request["coreType"].asString() : "";
    if (coreType != "en.word.score" && coreType != "en.sent.score")
        return SSOUND_ERR_CORE_TYPE;
    const Json::Value &ref = request["refText"];
    if (!ref.isNull() && !ref.isString())
        return SSOUND_ERR_REF_TEXT;
    refText = ref.isString() ? ref.asString() : "";
    if (refText.size() > kMaxRefTextBytes)
        return SSOUND_ERR_REF_TEXT;
    compareAudio = intMember(request, "enableCompareAudio", 0) == 1;
    stdAudioUrl = request["std_audio_url"].isString() ? request["std_audio_url"].asString() : "";
    return 0;
}

bool EngineConfig::parse(const char *text)
{
    Json::Value root;
    if (!readObject(text, &root))
        return false;
    const Json::Value &vad = root["vad"];
    maxBeginSilFrames = vad.isObject() ? intMember(vad, "maxBeginSil", 0) : 0;
    rightMarginFrames = vad.isObject() ? intMember(vad, "rightMargin", 0) : 0;
    if (maxBeginSilFrames < 0 || rightMarginFrames < 0)
        return false;
    const bool logEnable = intMember(root, "logEnable", 0) == 1;
    const Json::Value &output = root["prof"]["output"];
    logPath = logEnable && output.isString() ? output.asString() : "";
    return true;
}

std::vector<std::string> splitWords(const std::string &text)
{
    std::vector<std::string> words;
    std::string current;
    auto flush = [&]() {
        // Punctuation at either end of a run is not part of the word.
        size_t b = 0, e = current.size();
        while (b < e) {
            size_t i = b;
            if (isWordChar(nextCodePoint(current, i)))
                break;
            b = i;
        }
        while (e > b) {
            size_t start = e - 1;
            while (start > b && (static_cast<unsigned char>(current[start]) & 0xC0) == 0x80)
                --start;
            size_t i = start;
            if (isWordChar(nextCodePoint(current, i)))
                break;
            e = start;
        }
        if (e > b && words.size() < kMaxWords)
            words.push_back(current.substr(b, e - b));
        current.clear();
    };
    size_t i = 0;
    while (i < text.size()) {
        const size_t start = i;
        const unsigned cp = nextCodePoint(text, i);
        if (isSpace(cp)) {
            flush();
        } else if (isHan(cp)) {
            flush();
            current = text.substr(start, i - start);
            flush();
        } else {
            current.append(text, start, i - start);
        }
    }
    flush();
    return words;
}

int wordWeight(const std::string &word)
{
    int weight = 0;
    size_t i = 0;
    while (i < word.size())
        if (isWordChar(nextCodePoint(word, i)))
            ++weight;
    return weight;
}

} // namespace ssoundengine
