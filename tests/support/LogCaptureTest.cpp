// Log captures, nested as a test and the helpers it calls may make them:
// each keeps what was written while it lived, and the handler from before
// the first capture hears every line once.
#include "LogCapture.h"

#include <QDebug>

#include <gtest/gtest.h>

namespace {

QStringList g_heard;

void hear(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_heard << message;
}

TEST(LogCapture, NestedCapturesEachKeepWhatWasWrittenWhileTheyLived)
{
    g_heard.clear();
    const QtMessageHandler before = qInstallMessageHandler(hear);
    {
        testsupport::LogCapture outer;
        qInfo() << "first";
        {
            testsupport::LogCapture inner;
            EXPECT_TRUE(inner.lines().isEmpty());
            qInfo() << "second";
            EXPECT_EQ(inner.lines(), QStringList{"second"});
        }
        qInfo() << "third";
        EXPECT_EQ(outer.lines(), (QStringList{"first", "second", "third"}));
        outer.clear();
        qInfo() << "fourth";
        EXPECT_EQ(outer.lines(), QStringList{"fourth"});
    }
    qInfo() << "after";
    EXPECT_EQ(g_heard, (QStringList{"first", "second", "third", "fourth", "after"}));
    EXPECT_EQ(qInstallMessageHandler(before), hear);
}

} // namespace
