#pragma once

#include <QString>

namespace dotbook {

// The machine's device id, read from the output of a command (by default the
// machine-id file). The command runs without a shell.
class DeviceId
{
public:
    static constexpr int kDefaultWaitMs = 30000;

    // Runs commandLine, waits at most waitMs and returns the cleaned output;
    // empty when the command cannot run or prints nothing in time.
    static QString read(const QString &commandLine, int waitMs = kDefaultWaitMs);
    // The same, but a command line that gave an answer is not run again in
    // this program: the answer is kept (the id does not change while the
    // program runs, and every start-up step that sets the tracking's common
    // fields asks for it). An empty answer is not kept.
    static QString cached(const QString &commandLine, int waitMs = kDefaultWaitMs);
    // Drops every occurrence of the command's last word (the column header
    // some commands print; case-insensitive) and the line breaks, then joins
    // the remaining words with single spaces.
    static QString clean(const QString &output, const QString &commandLine);
};

} // namespace dotbook
