/*
 * Checks how bracket tags in chat text become pictures. Emoji tags are replaced in place while the
 * text around them is escaped as HTML; a combo tag is cut out of the text and its picture is
 * handed back separately. Both conversions report a picture through a flag the caller owns. The
 * two helpers spell out the expected markup in full, so a changed size, folder or style shows up
 * as a text difference.
 */
#include "chat/ChatTextTags.h"

#include <gtest/gtest.h>

namespace {

QString emojiHtml(const QString &picture)
{
    return QStringLiteral(
               "<img src=\"imageDir:/emoji/%1\" style=\"width:24px; height:40px; vertical-align: bottom;\" />")
        .arg(picture);
}

// The height is fixed and the width is a parameter, because the tables expect 62 pixels for combos
// 2 to 6 and 69 for the wider 666.
QString comboHtml(const QString &picture, int width)
{
    return QStringLiteral(
               "<img src=\"imageDir:/combo/%1\" style=\"width:%2px; height:40px; vertical-align: bottom;\" />")
        .arg(picture)
        .arg(width);
}

struct EmojiCase
{
    const char *name;
    QString text;
    QString html;
    bool changed;
};

// The flag stands for pictures, not for escaping: "[<b>]&" comes back as "[&lt;b&gt;]&amp;" and
// still counts as unchanged.
TEST(ChatTextTags, EmojiTagsBecomePicturesAndEverythingElseIsEscaped)
{
    const EmojiCase cases[] = {
        {"ok", "[em_ok]", emojiHtml("emojiOkChat.png"), true},
        {"smile", "[em_大笑]", emojiHtml("emojiSmileChat.png"), true},
        {"letters around two tags", "a[em_ok]b[em_大哭]",
         "a" + emojiHtml("emojiOkChat.png") + "b" + emojiHtml("emojiCryChat.png"), true},
        {"unknown tag stays", "[em_xx] hi", "[em_xx] hi", false},
        {"white space is no tag", "[em ok]", "[em ok]", false},
        {"no brackets", "你好 world", "你好 world", false},
        {"markup around a picture", "<img src=\"x.png\">[em_ok]",
         "&lt;img src=&quot;x.png&quot;&gt;" + emojiHtml("emojiOkChat.png"), true},
        {"markup in an unknown tag", "[<b>]&", "[&lt;b&gt;]&amp;", false},
        {"combo tag is no emoji", "[liandui_4]hi", "[liandui_4]hi", false},
    };
    for (const EmojiCase &c : cases) {
        bool changed = false;
        EXPECT_EQ(replaceEmojiTags(c.text, changed), c.html) << c.name;
        EXPECT_EQ(changed, c.changed) << c.name;
    }
    EXPECT_EQ(emojiTagToHtml("[em_大哭]"), emojiHtml("emojiCryChat.png"));
    EXPECT_EQ(emojiTagToHtml("[em_OK]"), "[em_OK]");
    // Starts as true, since a flag that starts as false could not show a reset.
    bool stays = true;
    replaceEmojiTags("plain", stays);
    EXPECT_TRUE(stays) << "a caller's flag is never reset";
}

struct ComboCase
{
    const char *name;
    QString text;
    QString result;
    // What the call leaves in the caller's text; the tag or its picture is the return value.
    QString rest;
    bool changed;
};

// For "x[tag]y[tag]" the first tag is returned and both copies are removed, which leaves "xy".
// Text without a tag is returned whole and also stays in place.
TEST(ChatTextTags, TheFirstBracketTagIsTakenOutAndOnlyComboTagsGivePictures)
{
    const ComboCase cases[] = {
        {"combo 5", "[liandui_5]good", comboHtml("combo5.png", 62), "good", true},
        {"combo 2", "[liandui_2]", comboHtml("combo2.png", 62), "", true},
        {"combo 6", "[liandui_6]x", comboHtml("combo6.png", 62), "x", true},
        {"streak", "[liandui_666]wow", comboHtml("combo666.png", 69), "wow", true},
        {"combo 1 is not in the table", "[liandui_1]a", "[liandui_1]", "a", false},
        {"combo 7 is not in the table", "[liandui_7]a", "[liandui_7]", "a", false},
        {"every copy of the tag goes", "x[tag]y[tag]", "[tag]", "xy", false},
        {"only the first tag is looked at", "[a][liandui_3]", "[a]", "[liandui_3]", false},
        {"no tag", "plain text", "plain text", "plain text", false},
        {"white space is no tag", "[liandui 3]", "[liandui 3]", "[liandui 3]", false},
    };
    for (const ComboCase &c : cases) {
        // A copy, because the call edits its argument and the table is const.
        QString text = c.text;
        bool changed = false;
        EXPECT_EQ(replaceComboTags(text, changed), c.result) << c.name;
        EXPECT_EQ(text, c.rest) << c.name;
        EXPECT_EQ(changed, c.changed) << c.name;
    }
    EXPECT_EQ(comboTagToHtml("[liandui_4]"), comboHtml("combo4.png", 62));
    // Without its brackets the name is no tag and comes back as it went in.
    EXPECT_EQ(comboTagToHtml("liandui_4"), "liandui_4");
}

} // namespace
