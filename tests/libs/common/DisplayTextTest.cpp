/*
 * Checks how text is prepared for display: shown literally in a tool tip, reduced to a few bare
 * formatting tags, or cut to a number of characters. The tests run tables of inputs against exact
 * results and share no state. Markup nested too deeply or too long is escaped instead of
 * interpreted.
 */
#include "common/DisplayText.h"

#include <QtTestHelpers.h>

#include <gtest/gtest.h>

using kwo::DisplayText;

using testsupport::shownToolTip;

TEST(DisplayText, ToolTipsShowServerTextAsItStands)
{
    const QString texts[] = {
        QStringLiteral("课程讲义"),
        QStringLiteral("<h1 style=\"color:red\">第1讲</h1>"),
        QStringLiteral("<img src=\"file:///etc/passwd\">"),
        QStringLiteral("a < b && c > d"),
        QStringLiteral("&lt;b&gt; already escaped"),
    };
    for (const QString &text : texts)
        EXPECT_EQ(shownToolTip(DisplayText::toolTip(text)), text) << text.toStdString();
    // Plain text stays as it is.
    EXPECT_EQ(DisplayText::toolTip(QStringLiteral("王小明")), QStringLiteral("王小明"));
}

TEST(DisplayText, BasicMarkupKeepsOnlyPlainFormattingTags)
{
    // Expected output is normalised as well as filtered: tag names come out in lower case and
    // <br/> as <br>, so the comparison is on exact text.
    const struct
    {
        const char *in;
        const char *out;
    } cases[] = {
        {"请<b>仔细</b>阅读<br/>第二行", "请<b>仔细</b>阅读<br>第二行"},
        {"<p>段落</p><STRONG>重</STRONG><em>e</em><i>i</i><u>u</u>",
         "<p>段落</p><strong>重</strong><em>e</em><i>i</i><u>u</u>"},
        // Attributes go: no hidden text, no colours, no handlers.
        {"<b style=\"font-size:2px;color:#fff\" onclick=x>条款</b>", "<b>条款</b>"},
        // Other tags go, their text stays visible in the label's own style.
        {"同意<span style=\"font-size:2px;color:white\">隐藏条款</span>", "同意隐藏条款"},
        {"<img src=\"file:///home/u/a.png\">图", "图"},
        {"<a href=\"http://x\">链接</a>", "链接"},
        {"<script>alert(1)</script>", "alert(1)"},
        // Text that is not a tag is escaped.
        {"1 < 2 & 3 > 2", "1 &lt; 2 &amp; 3 &gt; 2"},
        {"<<b>>", "&lt;<b>&gt;"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DisplayText::basicMarkup(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(DisplayText, DeepOrLongMarkupIsShownAsPlainText)
{
    // One level past the bound, while atTheBound sits exactly on it, so an off-by-one in the depth
    // check fails one of the two.
    const QString deep = QStringLiteral("<b>").repeated(DisplayText::kMaxMarkupDepth + 1) + QStringLiteral("条款")
                         + QStringLiteral("</b>").repeated(DisplayText::kMaxMarkupDepth + 1);
    const QString atTheBound = QStringLiteral("<i>").repeated(DisplayText::kMaxMarkupDepth) + QStringLiteral("x")
                               + QStringLiteral("</i>").repeated(DisplayText::kMaxMarkupDepth);
    // <b>a</b> is 8 characters, so length / 8 + 1 copies always exceed the length bound while
    // nesting stays at one level.
    const QString flatAndLong = QStringLiteral("<b>a</b>").repeated(DisplayText::kMaxMarkupLength / 8 + 1);
    const struct
    {
        QString in;
        bool markup;
    } cases[] = {{deep, false}, {atTheBound, true}, {flatAndLong, false}};
    for (const auto &c : cases) {
        const QString out = DisplayText::basicMarkup(c.in);
        // Both inputs use only bare allowed tags, so accepted markup comes back unchanged and any
        // difference means it was escaped.
        EXPECT_EQ(out == c.in, c.markup) << c.in.left(40).toStdString();
        if (!c.markup) {
            // Every tag is shown as it stands.
            EXPECT_TRUE(out.contains(QStringLiteral("&lt;b&gt;"))) << c.in.left(40).toStdString();
            EXPECT_FALSE(out.contains(QStringLiteral("<b>")));
        }
    }
}

TEST(DisplayText, FirstCharactersKeepPairsWhole)
{
    // Counts are in characters, not UTF-16 units: two emoji out of three keep four QChars, and no
    // surrogate pair is split.
    const struct
    {
        const char *in;
        int count;
        const char *out;
        bool cut;
    } cases[] = {
        {"一二三", 3, "一二三", false},
        {"一二三四", 3, "一二三", true},
        {"", 2, "", false},
        {"😀😀😀", 2, "😀😀", true},
        {"a😀", 1, "a", true},
        {"ab", 0, "", true},
    };
    for (const auto &c : cases) {
        // Starts as the opposite of the expected value, so the check fails if firstCharacters
        // leaves the flag unwritten.
        bool cut = !c.cut;
        EXPECT_EQ(DisplayText::firstCharacters(QString::fromUtf8(c.in), c.count, &cut), QString::fromUtf8(c.out))
            << c.in;
        EXPECT_EQ(cut, c.cut) << c.in;
    }
}
