/*
 * Prepares text for widgets by escaping it, rebuilding a few tags or cutting it at a character
 * count. The functions work independently and share only the limits of the class.
 */
#include "common/DisplayText.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTextDocument>

namespace kwo {

QString DisplayText::toolTip(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap);
}

QString DisplayText::basicMarkup(const QString &text)
{
    static const QStringList allowed = {"b", "strong", "i", "em", "u", "br", "p"};
    static const QRegularExpression tag(QStringLiteral(R"(<\s*(/?)\s*([A-Za-z][A-Za-z0-9]*)\b[^<>]*>)"));
    const auto plain = [&text]() { return Qt::convertFromPlainText(text); };
    if (text.size() > kMaxMarkupLength)
        return plain();
    QString out;
    out.reserve(text.size());
    int from = 0;
    int depth = 0;
    QRegularExpressionMatchIterator it = tag.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Text between matches is escaped, so a lone < that opens no complete tag comes out as
        // &lt;.
        out += text.mid(from, match.capturedStart() - from).toHtmlEscaped();
        const QString name = match.captured(2).toLower();
        if (allowed.contains(name)) {
            // Rebuilt without attributes: no style, source or link survives.
            const bool closing = !match.captured(1).isEmpty();
            if (name == QLatin1String("br")) {
                out += QStringLiteral("<br>");
            } else {
                // Stray closing tags stop at 0, so </b></b><b> ends at depth 1. Unclosed tags
                // count as nested: a seventeenth open <p> turns the whole text plain.
                depth = closing ? qMax(0, depth - 1) : depth + 1;
                if (depth > kMaxMarkupDepth)
                    return plain();
                out += QLatin1Char('<') + (closing ? QStringLiteral("/") : QString()) + name + QLatin1Char('>');
            }
        }
        from = match.capturedEnd();
    }
    out += text.mid(from).toHtmlEscaped();
    return out;
}

QString DisplayText::firstCharacters(const QString &text, int count, bool *cut)
{
    int units = 0;
    // A surrogate pair adds two units but counts once: an emoji followed by "a", with count 1,
    // gives units 2 and cut true.
    for (int characters = 0; characters < count && units < text.size(); ++characters)
        units += (text.at(units).isHighSurrogate() && units + 1 < text.size()) ? 2 : 1;
    if (cut)
        *cut = units < text.size();
    return text.left(units);
}

} // namespace kwo
