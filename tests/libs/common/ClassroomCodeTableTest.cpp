// A number read as a classroom code, within its range, and a code's name
// for the log, against every registered code.
#include "common/ClassroomCodeTable.h"

#include <QSet>
#include <QString>

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(ClassroomCodeTable, ReadsEveryRegisteredCodeAndNothingElse)
{
    QSet<QString> names;
    for (const int number : ClassroomCodeTable::codes()) {
        const std::optional<ClassroomCode> code = ClassroomCodeTable::fromNumber(number);
        ASSERT_TRUE(code) << number;
        EXPECT_EQ(static_cast<int>(*code), number);
        names.insert(QString::fromLatin1(ClassroomCodeTable::name(*code)));
    }
    EXPECT_EQ(names.size(), ClassroomCodeTable::codes().size());
    EXPECT_EQ(ClassroomCodeTable::fromNumber(1000005), ClassroomCode::VoteStart);
    EXPECT_STREQ(ClassroomCodeTable::name(ClassroomCode::VoteStart), "VoteStart");
    EXPECT_STREQ(ClassroomCodeTable::name(ClassroomCode::SpeakInvitation), "SpeakInvitation");

    // Numbers beside the codes and at the ends of the range read as none;
    // one past the int range does not wrap onto a code.
    const qint64 none[] = {0,
                           -1,
                           1000000,
                           1000022,
                           1050004,
                           -1000005,
                           1000005 + (qint64(1) << 32),
                           std::numeric_limits<qint64>::max(),
                           std::numeric_limits<qint64>::min()};
    for (const qint64 number : none)
        EXPECT_FALSE(ClassroomCodeTable::fromNumber(number)) << number;
}

// What the recordings do with each code, read from the list's third column:
// every number of the list and beside it, against the sets the recordings
// have always used (a recorded point's carriers; the messages that the
// recorded lesson and the replay play back; those the replay's markers
// offer).
TEST(ClassroomCodeTable, EachRecordingTakesItsOwnCodes)
{
    using namespace classroomrecording;
    const struct
    {
        Use use;
        QSet<qint64> codes;
    } recordings[] = {
        {Carrier, {1000100, 1000101, 1000102}},
        {Lesson, {1000005, 1000006, 1000007, 1000101, 1000102}},
        {Replay, {1000005, 1000006, 1000007, 1000101, 1000102, 1000105, 1000106}},
        {Marker, {1000005, 1000007, 1000101, 1000105}},
    };
    QList<qint64> numbers = {0, -1000101, 1000101 + (qint64(1) << 32), 1000000, 1000107};
    for (const int code : ClassroomCodeTable::codes())
        numbers << code << code + 1 << code - 1;
    for (const auto &recording : recordings) {
        for (const qint64 number : numbers)
            EXPECT_EQ(ClassroomCodeTable::recordedAs(number, recording.use), recording.codes.contains(number))
                << number << " use " << recording.use;
    }
    EXPECT_FALSE(ClassroomCodeTable::recordedAs(1000005, Live));
}

} // namespace
