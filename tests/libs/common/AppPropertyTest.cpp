/*
 * Checks that string and number properties of the application object read back as text.
 */
#include "common/AppProperty.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using kwo::AppProperty;

TEST(AppProperty, ReadsTheApplicationsValuesAsText)
{
    // qApp outlives this test, so both names are set to an invalid QVariant at the end, which
    // removes them.
    qApp->setProperty("kwoTestText", QStringLiteral("王小明"));
    qApp->setProperty("kwoTestNumber", 10086);
    EXPECT_EQ(AppProperty::text("kwoTestText"), QStringLiteral("王小明"));
    EXPECT_EQ(AppProperty::text("kwoTestNumber"), QStringLiteral("10086"));
    EXPECT_EQ(AppProperty::text("kwoTestNeverSet"), QString());
    qApp->setProperty("kwoTestText", QVariant());
    qApp->setProperty("kwoTestNumber", QVariant());
    EXPECT_EQ(AppProperty::text("kwoTestText"), QString());
}
