#pragma once

#include <QString>

namespace kwo {

// Text from the server or another user shown in widgets: it is shown as it
// stands, never interpreted as markup.
class DisplayText
{
public:
    // A tool tip that shows the text as it is (Qt would render a text that
    // looks like markup as rich text).
    static QString toolTip(const QString &text);
    // Rich text that keeps only a few plain formatting tags without
    // attributes (b, strong, i, em, u, br, p); every other tag is dropped
    // with its attributes (its inner text stays) and all other text is
    // escaped.
    static QString basicMarkup(const QString &text);
    // The first count characters of text, a character outside the basic
    // plane kept whole; cut (when given) tells whether anything was left out.
    static QString firstCharacters(const QString &text, int count, bool *cut = nullptr);
};

} // namespace kwo
