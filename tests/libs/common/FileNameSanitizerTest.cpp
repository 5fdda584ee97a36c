/*
 * Checks that any text becomes a single usable path component: separators, reserved characters and
 * control characters are dropped, and a name that would be empty, "." or ".." becomes "_".
 */
#include "common/FileNameSanitizer.h"

#include <gtest/gtest.h>

using kwo::FileNameSanitizer;

TEST(FileNameSanitizer, KeepsOnlySafeComponents)
{
    struct Case
    {
        QString in;
        FileNameSanitizer::Option option;
        QString out;
    };
    // Dropping the slashes turns "../../etc/passwd" into "....etcpasswd", whose dots are harmless
    // without separators. ReplaceDots maps dots one by one, so ".." gives two underscores there
    // but the single fallback "_" under KeepDots.
    const Case cases[] = {
        {QStringLiteral("第1讲 三角形"), FileNameSanitizer::KeepDots, QStringLiteral("第1讲 三角形")},
        {QStringLiteral("a\\b/c:d*e?f\"g<h>i|j"), FileNameSanitizer::KeepDots, QStringLiteral("abcdefghij")},
        {QStringLiteral("../../etc/passwd"), FileNameSanitizer::KeepDots, QStringLiteral("....etcpasswd")},
        {QStringLiteral(".."), FileNameSanitizer::KeepDots, QStringLiteral("_")},
        {QStringLiteral("."), FileNameSanitizer::KeepDots, QStringLiteral("_")},
        {QStringLiteral("/\\"), FileNameSanitizer::KeepDots, QStringLiteral("_")},
        {QString(), FileNameSanitizer::KeepDots, QStringLiteral("_")},
        {QStringLiteral("tab\there\nnew"), FileNameSanitizer::KeepDots, QStringLiteral("tabherenew")},
        {QStringLiteral("v1.2 notes"), FileNameSanitizer::KeepDots, QStringLiteral("v1.2 notes")},
        {QStringLiteral("42Li.Ming"), FileNameSanitizer::ReplaceDots, QStringLiteral("42Li_Ming")},
        {QStringLiteral(".."), FileNameSanitizer::ReplaceDots, QStringLiteral("__")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FileNameSanitizer::component(c.in, c.option), c.out) << c.in.toStdString();
}
