#pragma once

#include <string>
#include <vector>

namespace ssoundengine {

// What one evaluation is asked for, read from the request text.
struct EvaluationRequest
{
    int sampleRate = 16000;
    int channels = 1;
    bool vadEnable = false;
    std::string coreType;
    std::string refText;
    bool compareAudio = false;
    std::string stdAudioUrl;

    // Reads the request text; returns 0 or one of the SSOUND_ERR_ codes.
    int parse(const char *text);
};

// The engine's settings, read from the configuration text.
struct EngineConfig
{
    int maxBeginSilFrames = 0; // 0: no limit
    int rightMarginFrames = 0; // 0: no limit
    std::string logPath;       // empty: no log

    bool parse(const char *text);
};

// The words of a reference text: runs between white space (punctuation at
// either end dropped), and every Chinese character a word of its own.
std::vector<std::string> splitWords(const std::string &text);
// Letters and digits of a word, counted in code points.
int wordWeight(const std::string &word);

} // namespace ssoundengine
