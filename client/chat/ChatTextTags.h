#pragma once

#include <QString>

// Bracket tags inside a chat text that stand for pictures: the answer-combo
// tag a sender's client puts in front of a message ("[liandui_2]" to
// "[liandui_6]", "[liandui_666]") and the emoji tags of the emoji popup
// ("[em_大笑]", "[em_ok]", "[em_大哭]"). A bracket tag is "[", one or more
// characters that are neither brackets nor white space, then "]".
//
// Chat text comes from other members: everything but the fixed pictures of
// these tables is HTML-escaped, so markup in a message shows as characters.

// The picture HTML of a known emoji tag; any other text comes back unchanged.
QString emojiTagToHtml(const QString &tag);

// The text, HTML-escaped, with every known emoji tag replaced by its picture.
// Sets `changed` when at least one tag was replaced and leaves it untouched
// otherwise.
QString replaceEmojiTags(const QString &text, bool &changed);

// The picture HTML of a known combo tag; any other text comes back unchanged.
QString comboTagToHtml(const QString &tag);

// Takes the first bracket tag out of `text` (every occurrence of it, whether
// or not it is a combo tag) and returns its combo picture HTML, setting
// `changed`, or the tag itself when it is not a combo tag. Without a bracket
// tag returns `text` and leaves both arguments untouched.
QString replaceComboTags(QString &text, bool &changed);
