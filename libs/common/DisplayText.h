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
    // escaped. A text longer than kMaxMarkupLength or nested deeper than
    // kMaxMarkupDepth is given as plain text (every tag shown as it stands),
    // so that its layout stays cheap.
    static QString basicMarkup(const QString &text);
    static constexpr int kMaxMarkupLength = 32 * 1024;
    static constexpr int kMaxMarkupDepth = 16;
    // The first count characters of text, a character outside the basic
    // plane kept whole; cut (when given) tells whether anything was left out.
    static QString firstCharacters(const QString &text, int count, bool *cut = nullptr);
};

} // namespace kwo
