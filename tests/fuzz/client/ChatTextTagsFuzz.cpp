// A chat message from another member, as the classroom chat turns it into a
// chat line: the text, cut to what the chat shows, goes through the emoji
// tags (chat logic), then its first bracket tag through the combo tags (chat
// line). The input is the message text (UTF-8).
// Besides not crashing, the tag functions must keep everything but their own
// pictures escaped: what a member typed never becomes markup.
// (The chat's widgets are left out: a text view per input would keep the
// target far below a hundred runs a second, and they add no parsing.)
#include "FuzzApp.h"

#include "chat/AChatBusiness.h"
#include "chat/ChatTextTags.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Every picture the tags can become.
QStringList pictureHtml()
{
    QStringList all;
    for (const char *tag : {"[em_大笑]", "[em_ok]", "[em_大哭]"})
        all << emojiTagToHtml(QString::fromUtf8(tag));
    for (const char *tag : {"[liandui_2]", "[liandui_3]", "[liandui_4]", "[liandui_5]", "[liandui_6]", "[liandui_666]"})
        all << comboTagToHtml(QString::fromUtf8(tag));
    return all;
}

// Fails when text holds markup other than the pictures.
void requirePlain(QString text)
{
    static const QStringList pictures = pictureHtml();
    for (const QString &picture : pictures)
        text.remove(picture);
    if (text.contains(QLatin1Char('<')) || text.contains(QLatin1Char('>')))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzApp::ensure();
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data), int(size)).left(AChatBusiness::MaxShownTextLength);
    bool pictures = false;
    const QString html = replaceEmojiTags(text, pictures);
    requirePlain(html);
    for (const QString &tag : {text, html}) {
        // Lone tags, as the emoji popup and the combo prefix send them.
        (void)emojiTagToHtml(tag);
        (void)comboTagToHtml(tag);
    }
    QString line = html;
    bool combo = false;
    const QString comboHtml = replaceComboTags(line, combo);
    if (combo)
        requirePlain(comboHtml);
    requirePlain(line);
    return 0;
}
