#pragma once

#include <string>

// The demo lesson script played again and again within one entry: its steps
// repeated every period (the time of the script's last step) up to a given
// length, each repetition with the same messages and ids (the school
// server's demo routes answer those ids). The demo teacher takes steps up
// to 10 minutes after the entry.
class LoopedLesson
{
public:
    static constexpr int kLongestMs = 600000;

    // Writes the script at `from` repeated to fill lengthMs (at most
    // kLongestMs) to `to`; false (with why) when it cannot.
    bool write(const std::string &from, const std::string &to, int lengthMs, std::string *why);

    int repetitions() const { return m_repetitions; }
    int periodMs() const { return m_periodMs; }

private:
    int m_repetitions = 0;
    int m_periodMs = 0;
};
