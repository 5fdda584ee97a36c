// The dialogue list: who is the student, which side each line sits on, the
// current line and its highlight, the student's turns, scores, photos and
// the wheel before and after review.

#include "voice/talk/ATalkContentWidget.h"
#include "voice/talk/ATalkHeadImageWidget.h"
#include "voice/talk/ATalkItemWidget.h"
#include "voice/talk/ATalkListWidget.h"

#include <trellis/AHighDefinitionIcon.h>

#include "QtTestHelpers.h"
#include "TempDir.h"

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// The url defaults to empty, so two calls with the same id, role and name give equal maps. The
// tests compare whole records, so a field added here takes part in those comparisons too.
QVariantMap player(const QString &id, int role, const QString &name, const QString &url = QString())
{
    return {{"playerId", id}, {"playerRole", role}, {"playerName", name}, {"playerAvatarUrl", url}};
}

// Four lines, roles 1 2 1 2, ids s1..s4.
QVariantList lines(const QVariantList &roles = {1, 2, 1, 2})
{
    // Ids follow the position and not the role: index 2 is "s3" whatever its role. The roles are
    // kept as QVariant, so a caller can pass an invalid one for a line that has no role.
    QVariantList list;
    for (int i = 0; i < roles.size(); ++i)
        list.append(QVariantMap{{"id", QStringLiteral("s%1").arg(i + 1)},
                                {"roleCode", roles.at(i)},
                                {"textContent", QStringLiteral("Line number %1.").arg(i + 1)},
                                {"followTime", 8}});
    return list;
}

// The first record goes into players and the second into opponentPlayers. Neither place means "the
// student": the tests put id 100 in one or the other, and the list has to find it.
QVariantMap topic(const QVariantMap &a, const QVariantMap &b, const QVariantList &topicList = lines())
{
    return {{"playInfo", QVariantMap{{"players", QVariantList{a}}, {"opponentPlayers", QVariantList{b}}}},
            {"topicList", topicList}};
}

// The highlight is read from the style sheet of the bubble's face, so a new highlight colour in
// the widget has to be entered here as well, or no line will count as highlighted.
bool highlighted(ATalkItemWidget *line)
{
    return line->bubble()->face()->styleSheet().contains(QLatin1String("#FFF5C4"));
}

// Gives one number per line in list order: 1 for the student's side, 0 for the partner's.
QList<int> sides(const ATalkListWidget &list)
{
    QList<int> out;
    for (int i = 0; i < list.lineCount(); ++i)
        out.append(list.line(i)->side());
    return out;
}

// The student's id reaches the list through an application property, so it is set before a test
// builds its list. Setting an invalid QVariant removes the property again, so later tests in the
// same process do not inherit the id.
class TalkListTest : public ::testing::Test
{
protected:
    void SetUp() override { qApp->setProperty("qvzStudentId", QStringLiteral("100")); }
    void TearDown() override { qApp->setProperty("qvzStudentId", QVariant()); }
};

} // namespace

TEST_F(TalkListTest, TheStudentIsFoundInEitherListAndReadsOnTheRight)
{
    ATalkListWidget list;
    const QVariantMap me = player("100", 2, "Mia");
    const QVariantMap other = player("200", 1, "Leo");

    // The student is the second argument here and so sits in opponentPlayers. With role 2 for the
    // student, the line roles 1 2 1 2 give the sides 0 1 0 1.
    list.setTopic(topic(other, me));
    EXPECT_EQ(list.myPlayer(), me);
    EXPECT_EQ(list.otherPlayer(), other);
    EXPECT_EQ(sides(list), (QList<int>{0, 1, 0, 1}));
    // A new topic selects no line; -1 stays until a sentence change or a next step picks one.
    EXPECT_EQ(list.currentIndex(), -1);
    EXPECT_EQ(list.line(1)->objectName(), "s2");
    EXPECT_EQ(list.line(1)->avatar()->nameLabel()->text(), QStringLiteral("我"));
    EXPECT_EQ(list.line(0)->avatar()->nameLabel()->text(), "Leo");

    // The student in neither list: the earlier players and role stay.
    list.setTopic(topic(player("300", 1, "X"), player("400", 2, "Y"), lines({2, 2, 1})));
    EXPECT_EQ(list.myPlayer(), me);
    // The student's role is still 2 from the first topic, so the new roles 2 2 1 give 1 1 0.
    EXPECT_EQ(sides(list), (QList<int>{1, 1, 0}));

    // Before any topic the role is 0: lines without a role are the student's;
    // missing players keep the default name.
    ATalkListWidget fresh;
    QVariantMap noPlay{{"topicList", lines({QVariant(), 1})}};
    fresh.setTopic(noPlay);
    EXPECT_EQ(sides(fresh), (QList<int>{1, 0}));
    EXPECT_EQ(fresh.line(0)->avatar()->nameLabel()->text(), QStringLiteral("小括弧"));
}

TEST_F(TalkListTest, SentenceChangesMoveOneHighlightAndAnnounceOnlyOwnTurns)
{
    ATalkListWidget list;
    list.setTopic(topic(player("100", 1, "Mia"), player("200", 2, "Leo")));
    // The spy is attached after the topic is set, so it counts only the turns that the sentence
    // changes announce.
    QSignalSpy turns(&list, &ATalkListWidget::sigTurnIRead);

    const struct
    {
        const char *what;
        QString id;
        int index;
        int expectedCurrent;
        int expectedTurns;
    } cases[] = {
        {"own line", "s1", 0, 0, 1},
        {"partner line", "s2", 1, 1, 1},
        {"back to an earlier own line", "s3", 2, 2, 2},
        {"unknown id", "zz", 3, 2, 2},
        {"empty id", "", 3, 2, 2},
        {"index outside", "s4", 4, 2, 2},
        {"negative index", "s4", -1, 2, 2},
        {"last line", "s4", 3, 3, 2},
        {"earlier line again", "s1", 0, 0, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        list.talkItemChanged({{"sentenceId", c.id}, {"index", c.index}});
        EXPECT_EQ(list.currentIndex(), c.expectedCurrent);
        EXPECT_EQ(turns.count(), c.expectedTurns);
        // All lines are looked at, not just the current one, so a highlight left behind on the
        // previous line is noticed.
        for (int i = 0; i < list.lineCount(); ++i)
            EXPECT_EQ(highlighted(list.line(i)), i == c.expectedCurrent) << "line " << i;
    }
    // The signal carries the line's own record from the topic, which is how followTime arrives
    // with it.
    EXPECT_EQ(turns.last().at(0).toMap().value("id").toString(), "s1");
    EXPECT_EQ(turns.last().at(0).toMap().value("followTime").toInt(), 8);
}

TEST_F(TalkListTest, NextTalkSkipsThePartnersLinesOnlyWhenAskedTo)
{
    // Roles 1 2 2 1 2 2: the student is role 1.
    const QVariantList roles{1, 2, 2, 1, 2, 2};
    const struct
    {
        const char *what;
        int from;
        bool jump;
        int expectedCurrent;
        bool expectedTurn;
    } cases[] = {
        {"to the partner", 0, false, 1, false},
        {"over the partner's lines to the own", 0, true, 3, true},
        {"to the own next line", 2, true, 3, true},
        {"partner's last lines, jumping", 3, true, 3, false},
        {"partner's last line, not jumping", 4, false, 5, false},
        {"past the end", 5, false, 5, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ATalkListWidget list;
        list.setTopic(topic(player("100", 1, "Mia"), player("200", 2, "Leo"), lines(roles)));
        list.talkItemChanged({{"sentenceId", QStringLiteral("s%1").arg(c.from + 1)}, {"index", c.from}});
        // Attached only after the starting line is set, because starting on an own line (0 or 3)
        // announces a turn itself, which must not be counted.
        QSignalSpy turns(&list, &ATalkListWidget::sigTurnIRead);
        list.startNextTalk(c.jump);
        EXPECT_EQ(list.currentIndex(), c.expectedCurrent);
        EXPECT_EQ(turns.count(), c.expectedTurn ? 1 : 0);
        EXPECT_EQ(list.isLastTurn(), c.expectedCurrent == 5);
    }

    // With an empty topic list there is no current line to act on, so these calls must leave the
    // index at -1.
    ATalkListWidget empty;
    empty.setTopic(topic(player("100", 1, "Mia"), player("200", 2, "Leo"), {}));
    EXPECT_FALSE(empty.isLastTurn());
    empty.startNextTalk(true);
    empty.setCurrentSpeaking(true);
    empty.recSource("80", "s1");
    EXPECT_EQ(empty.currentIndex(), -1);
}

TEST_F(TalkListTest, AvatarsShowSpeakingWaitingAndScores)
{
    QVariantList withScore = lines();
    QVariantMap scored = withScore[3].toMap();
    scored["score"] = 77;
    // toMap() returned a copy, so the changed record has to be put back into the list.
    withScore[3] = scored;
    ATalkListWidget list;
    list.setTopic(topic(player("100", 1, "Mia"), player("200", 2, "Leo"), withScore));
    ATalkHeadImageWidget *last = list.line(3)->avatar();
    // A score that comes with the topic is shown at once, on page 2 of the avatar's stack, before
    // any turn is taken.
    EXPECT_EQ(last->stateStack()->currentIndex(), 2);
    EXPECT_EQ(last->scoreBadge()->text(), "77");

    list.talkItemChanged({{"sentenceId", "s1"}, {"index", 0}});
    ATalkHeadImageWidget *first = list.line(0)->avatar();
    // Becoming the current line leaves the avatar on page 0, and so does speaking; only the end of
    // speaking turns it to page 1.
    EXPECT_EQ(first->stateStack()->currentIndex(), 0);
    list.setCurrentSpeaking(true);
    EXPECT_EQ(first->stateStack()->currentIndex(), 0);
    list.setCurrentSpeaking(false);
    EXPECT_EQ(first->stateStack()->currentIndex(), 1);

    // Only whole numbers count: "12.5" shows 0 and not 12. Text that is no number still brings up
    // the score page.
    const struct
    {
        const char *score;
        const char *shown;
    } scores[] = {{"88", "88"}, {"abc", "0"}, {"", "0"}, {"12.5", "0"}};
    for (const auto &s : scores) {
        SCOPED_TRACE(s.score);
        list.recSource(s.score, "s1");
        EXPECT_EQ(first->stateStack()->currentIndex(), 2);
        EXPECT_EQ(first->scoreBadge()->text(), s.shown);
    }
    // A score for no line changes nothing.
    list.recSource("50", "nope");
    EXPECT_EQ(list.line(1)->avatar()->stateStack()->currentIndex(), 0);
}

TEST_F(TalkListTest, PhotosGoToTheSidesOfTheirPlayers)
{
    testsupport::TempDir tmp;
    // Writes a one-colour picture into the temporary folder and returns its path, which the
    // avatar's icon is later compared with.
    const auto photo = [&](const char *name, Qt::GlobalColor colour) {
        QImage image(40, 40, QImage::Format_ARGB32);
        image.fill(colour);
        const QString path = testsupport::qstr(tmp.file(name));
        image.save(path);
        return path;
    };
    const QString mePng = photo("me.png", Qt::red);
    const QString otherPng = photo("other.png", Qt::blue);
    const QVariantMap me = player("100", 1, "Mia", "http://127.0.0.1:1/me.png");
    const QVariantMap other = player("200", 2, "Leo", "http://127.0.0.1:1/other.png");
    ATalkListWidget list;
    list.setTopic(topic(me, other));
    list.slotImageReady(mePng, me);
    list.slotImageReady(otherPng, other);
    // This record matches neither player. It is delivered last, so a picture wrongly accepted
    // would replace one of the two right ones and show in the loop below.
    list.slotImageReady(photo("stranger.png", Qt::green), player("300", 1, "X"));
    for (int i = 0; i < list.lineCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.line(i)->avatar()->icon()->iconPath(), list.line(i)->side() == 1 ? mePng : otherPng);
    }

    // Equal records for both players: the picture goes to the student's lines only.
    ATalkListWidget same;
    const QVariantMap twin = player("100", 1, "Mia");
    same.setTopic(topic(twin, twin, lines({1, 2})));
    same.slotImageReady(mePng, twin);
    EXPECT_EQ(same.line(0)->avatar()->icon()->iconPath(), mePng);
    EXPECT_NE(same.line(1)->avatar()->icon()->iconPath(), mePng);
}

TEST_F(TalkListTest, TextIsPlainNamesAreCutAndTheWheelWaitsForReview)
{
    QVariantList topicList = lines({1, 2});
    QVariantMap markup = topicList[0].toMap();
    // If the text box took this as HTML, the tags would be missing from its plain text, so the
    // exact comparison proves that they are shown as typed.
    markup["textContent"] = QStringLiteral("<b>bold</b> & <img src=x>");
    topicList[0] = markup;
    ATalkListWidget list;
    list.resize(600, 200);
    list.setTopic(topic(player("100", 1, "Mia"), player("200", 2, QString(40, QChar('W'))), topicList));
    EXPECT_EQ(list.line(0)->bubble()->textBox()->toPlainText(), QStringLiteral("<b>bold</b> & <img src=x>"));
    EXPECT_TRUE(testsupport::labelsShowingMarkup(&list).isEmpty());
    // Forty wide letters cannot fit the label, so the name must end in an ellipsis and measure at
    // most 88 pixels in the label's own font.
    const QString cut = list.line(1)->avatar()->nameLabel()->text();
    EXPECT_TRUE(cut.endsWith(QChar(0x2026))) << cut.toStdString();
    const QFontMetrics metrics(list.line(1)->avatar()->nameLabel()->font());
    EXPECT_LE(metrics.horizontalAdvance(cut), 88);

    QWidget *viewport = list.scrollArea()->viewport();
    // Calls the event filter directly with one wheel notch downwards. True means the list swallows
    // the event, false that it goes on to the scroll area.
    const auto wheel = [&] {
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        return list.eventFilter(viewport, &event);
    };
    EXPECT_TRUE(wheel());
    list.enableReview();
    EXPECT_TRUE(list.reviewEnabled());
    EXPECT_EQ(list.scrollArea()->verticalScrollBar()->value(), 0);
    EXPECT_FALSE(wheel());
}
