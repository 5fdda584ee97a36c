// A number read as a classroom code, within its range, and a code's name
// for the log, against every registered code.
#include "shell/ClassroomCodeTable.h"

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

} // namespace
