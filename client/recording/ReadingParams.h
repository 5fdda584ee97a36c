#pragma once

#include <QtGlobal>

class QVariant;

// What a topic asks of one reading, from the numbers of a school reply or
// of a page: read within range before the recorder's parameters are made
// of them.
class ReadingParams
{
public:
    // The longest reading the recorder takes, in seconds: it sizes its
    // buffer from the length asked for.
    static constexpr int kMaxFollowSeconds = 600;

    // The recorder's kind of reading for a topic's "topicSubType" (1 words,
    // 2 sentences): one less; -1, a kind the engine refuses, when it is no
    // whole number from 1 up to the int range.
    static int coreType(const QVariant &topicSubType);
    // The length in ms of a reading for a topic's "followTime" (seconds,
    // as a number or as text): within 0..kMaxFollowSeconds; 0 when it is
    // no number.
    static quint32 durationMs(const QVariant &followTime);
};
