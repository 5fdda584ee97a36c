/*
 * Finds bracket tags in chat texts with one shared pattern and swaps the known ones for image
 * HTML. The two lookup functions return their argument unchanged for an unknown tag, and the two
 * replace functions compare result and tag to tell whether a picture was found. Emoji are replaced
 * in place throughout a text, while the combo lookup takes just the first tag out and hands its
 * picture back separately.
 */
#include "chat/ChatTextTags.h"

#include <QDebug>
#include <QRegularExpression>

namespace {

// Compiled on first use and then shared. As brackets are excluded inside a tag, "[[em_ok]]"
// matches only the inner "[em_ok]", and the outer brackets stay ordinary text.
const QRegularExpression &bracketTag()
{
    static const QRegularExpression tag(QStringLiteral("\\[[^\\[\\]\\s]+\\]"));
    return tag;
}

// Both places are filled in one step, so a percent sign in the folder would not be taken for a
// place of its own.
QString picture(const char *format, const QString &folder, const QString &name)
{
    return QString::fromLatin1(format).arg(folder, name);
}

} // namespace

QString emojiTagToHtml(const QString &tag)
{
    static const char *format = "<img src=\"%1%2\" style=\"width:24px; height:40px; vertical-align: bottom;\" />";
    static const QString folder = QStringLiteral("imageDir:/emoji/");
    if (tag == QStringLiteral("[em_大笑]"))
        return picture(format, folder, QStringLiteral("emojiSmileChat.png"));
    if (tag == QStringLiteral("[em_ok]"))
        return picture(format, folder, QStringLiteral("emojiOkChat.png"));
    if (tag == QStringLiteral("[em_大哭]"))
        return picture(format, folder, QStringLiteral("emojiCryChat.png"));
    return tag;
}

QString comboTagToHtml(const QString &tag)
{
    static const char *digitFormat = "<img src=\"%1%2\" style=\"width:62px; height:40px; vertical-align: bottom;\" />";
    static const char *streakFormat = "<img src=\"%1%2\" style=\"width:69px; height:40px; vertical-align: bottom;\" />";
    static const QString folder = QStringLiteral("imageDir:/combo/");
    if (tag == QStringLiteral("[liandui_666]"))
        return picture(streakFormat, folder, QStringLiteral("combo666.png"));
    for (int n = 2; n <= 6; ++n) {
        if (tag == QStringLiteral("[liandui_%1]").arg(n))
            return picture(digitFormat, folder, QStringLiteral("combo%1.png").arg(n));
    }
    return tag;
}

// Builds the result from the gaps between tags and the tags themselves. "a<b[em_ok]c" gives
// "a&lt;b", the picture, then "c". The gaps are escaped piece by piece because escaping the
// finished string would destroy the picture's HTML too.
QString replaceEmojiTags(const QString &text, bool &changed)
{
    // The texts themselves are what members typed: only counts are logged.
    QString result;
    int from = 0;
    int pictures = 0;
    QRegularExpressionMatchIterator it = bracketTag().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        result += text.mid(from, match.capturedStart() - from).toHtmlEscaped();
        const QString tag = match.captured();
        const QString html = emojiTagToHtml(tag);
        if (html != tag) {
            changed = true;
            ++pictures;
            result += html;
        } else {
            result += tag.toHtmlEscaped();
        }
        from = match.capturedEnd();
    }
    // The rest after the last tag, or the whole text when there was no tag.
    result += text.mid(from).toHtmlEscaped();
    qDebug() << "replaceEmojiTags: pictures" << pictures;
    return result;
}

QString replaceComboTags(QString &text, bool &changed)
{
    const QRegularExpressionMatch match = bracketTag().match(text);
    if (!match.hasMatch())
        return text;
    const QString tag = match.captured();
    const QString html = comboTagToHtml(tag);
    if (html != tag)
        changed = true;
    // Removes all copies of the tag: "[liandui_2]hi[liandui_2]" leaves "hi" in the caller's
    // string.
    text.remove(tag, Qt::CaseSensitive);
    qDebug() << "replaceComboTags: combo picture" << (html != tag);
    return html;
}
