#pragma once

#include <QString>

namespace kwo {

// Turns a text from outside (server data, messages) into one safe file-name
// component. The writer of a file and every reader that looks for it use the
// same call, so names still match.
class FileNameSanitizer
{
public:
    enum Option {
        KeepDots,    // a file name whose extension is added separately
        ReplaceDots, // a key that readers take as "the name up to its first dot"
    };

    // Removes \ / : * ? " < > | and control characters; "." and ".." and a
    // name left empty become "_". With ReplaceDots every "." becomes "_".
    static QString component(const QString &text, Option option = KeepDots);
};

} // namespace kwo
