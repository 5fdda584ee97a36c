/*
 * Checks the store that holds dots and events, and the whitelist that decides which dot ids it
 * accepts. Dots pass through two lists: addDot fills one, swapLists exchanges them and
 * takeFirstDot empties the other, so a test has to swap before it can see what it added. Events
 * sit in a queue of their own that is shortened from the front. The fixture writes its whitelist
 * to a temporary folder, while the WhitelistTest cases bring their own files to show how bad input
 * reads.
 */
#include "dotbook/DataModel.h"
#include "dotbook/DotbookSettings.h"
#include "dotbook/Whitelist.h"

#include "TempDir.h"

#include <QDateTime>
#include <QJsonObject>
#include <gtest/gtest.h>

using dotbook::DataModel;
using dotbook::DotRecord;
using dotbook::Whitelist;

namespace {

// Each id stands for one case of the type test. KWOZXJSDZXZB_7 is listed as Page first and as
// Click in the second point, so the resulting type (1 or 2) tells which listing won.
const char *const kWhitelist = R"({
  "points": [
    {"pd": "tBnqRu", "key_ids": [
      {"aad": "KWOZXJSDZXZB_1", "type": "Click"},
      {"aad": "KWOZXJSDZXZB_2", "type": "Page"},
      {"aad": "KWOZXJSDZXZB_3", "type": "Performance"},
      {"aad": "KWOZXJSDZXZB_4", "type": "page"},
      {"aad": "KWOZXJSDZXZB_5", "type": "Scroll"},
      {"aad": "KWOZXJSDZXZB_6", "type": ""},
      {"aad": "KWOZXJSDZXZB_7", "type": "Page"}
    ]},
    {"pd": "otherProduct", "key_ids": [
      {"aad": "KWOZXJSDZXZB_7", "type": "Click"},
      {"aad": "KWOZXJSDZXZB_8", "type": "Performance"}
    ]}
  ]
})";

class DataModelTest : public ::testing::Test
{
protected:
    // Gives back the file's path, not its content, since DataModel is built from a path.
    QString whitelist(const std::string &content = kWhitelist)
    {
        return QString::fromStdString(dir.write("et.json", content));
    }

    // Takes every dot of the list being drained after a swap.
    static QList<DotRecord> drain(DataModel &store)
    {
        // takeFirstDot reads only the list being drained, so without the swap the dots just added
        // would stay out of sight.
        store.swapLists();
        QList<DotRecord> dots;
        bool ok = true;
        // The record that comes with ok == false is an empty one; the loop ends before it can be
        // appended.
        for (DotRecord dot = store.takeFirstDot(&ok); ok; dot = store.takeFirstDot(&ok))
            dots.append(dot);
        return dots;
    }

    testsupport::TempDir dir;
};

TEST_F(DataModelTest, TypeWordsGiveDotTypesAndUnlistedIdsAreRefused)
{
    // One store serves all the cases. Each case drains it, so the next one again finds at most its
    // own dot.
    DataModel store(whitelist());
    struct Case
    {
        const char *id;
        bool accepted;
        int type;
    };
    const Case cases[] = {
        {"KWOZXJSDZXZB_1", true, 2},  // Click
        {"KWOZXJSDZXZB_2", true, 1},  // Page
        {"KWOZXJSDZXZB_3", true, 1},  // Performance
        {"KWOZXJSDZXZB_4", true, 2},  // "page": type words are case-sensitive
        {"KWOZXJSDZXZB_5", true, 2},  // any other word
        {"KWOZXJSDZXZB_6", false, 0}, // empty type word: refused
        {"KWOZXJSDZXZB_7", true, 1},  // listed twice: the first listing counts
        {"KWOZXJSDZXZB_8", true, 1},  // the point's pd restricts nothing
        {"kwozxjsdzxzb_1", false, 0}, // ids are case-sensitive
        {"KWOZXJSDZXZB_99", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_EQ(store.addDot(QString::fromLatin1(c.id), QStringLiteral("{}")), c.accepted);
        const QList<DotRecord> dots = drain(store);
        if (!c.accepted) {
            // Returning false is not enough: a refused dot must not have entered the list either.
            EXPECT_TRUE(dots.isEmpty());
            continue;
        }
        ASSERT_EQ(dots.size(), 1);
        EXPECT_EQ(dots[0].type, c.type);
    }
}

TEST_F(DataModelTest, DotCarriesRoleClassIdDataAndTime)
{
    DataModel store(whitelist());
    store.setRole(3);
    store.setClassId(QStringLiteral("class-9"));
    const quint32 before = static_cast<quint32>(QDateTime::currentSecsSinceEpoch());
    ASSERT_TRUE(store.addDot(QStringLiteral("KWOZXJSDZXZB_1"), QStringLiteral("{\"a\":1}")));
    // Role and class change between adding and draining. A store that looked them up only when a
    // dot is taken out would give 1 and "later" below.
    store.setRole(1);
    store.setClassId(QStringLiteral("later"));
    const QList<DotRecord> dots = drain(store);
    ASSERT_EQ(dots.size(), 1);
    EXPECT_EQ(dots[0].aad, QStringLiteral("KWOZXJSDZXZB_1"));
    EXPECT_EQ(dots[0].role, 3);
    EXPECT_EQ(dots[0].class_id, QStringLiteral("class-9"));
    EXPECT_EQ(dots[0].pp1, QStringLiteral("{\"a\":1}"));
    // The time is in whole seconds, so a dot added at once may carry the same value as before; the
    // five seconds above leave room for a slow machine.
    EXPECT_GE(dots[0].time, before);
    EXPECT_LE(dots[0].time, before + 5);
}

TEST_F(DataModelTest, ListsAlternateBetweenAddingAndDraining)
{
    DataModel store(whitelist());
    store.addDot(QStringLiteral("KWOZXJSDZXZB_1"), QStringLiteral("first"));
    store.swapLists();
    // Added after the swap: goes to the other list, not to the one drained.
    store.addDot(QStringLiteral("KWOZXJSDZXZB_1"), QStringLiteral("second"));
    bool ok = false;
    EXPECT_EQ(store.takeFirstDot(&ok).pp1, QStringLiteral("first"));
    EXPECT_TRUE(ok);
    // An empty list is reported through ok alone; the record returned with it has no id.
    const DotRecord none = store.takeFirstDot(&ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(none.aad.isEmpty());
    // Only the drained list is meant: "second" is still waiting in the other one.
    EXPECT_TRUE(store.drainEmpty());

    const QList<DotRecord> next = drain(store);
    ASSERT_EQ(next.size(), 1);
    EXPECT_EQ(next[0].pp1, QStringLiteral("second"));
}

TEST_F(DataModelTest, PutBackDotsComeFirstAndAreBounded)
{
    DataModel store(whitelist());
    store.addDot(QStringLiteral("KWOZXJSDZXZB_1"), QStringLiteral("a"));
    store.addDot(QStringLiteral("KWOZXJSDZXZB_1"), QStringLiteral("b"));
    // Taken out of the store, a and b play the part of a batch whose upload failed.
    const QList<DotRecord> failed = drain(store);
    store.addDot(QStringLiteral("KWOZXJSDZXZB_1"), QStringLiteral("c"));
    // The returned dots go in front of c, which was added in the meantime, so the order of adding
    // survives a failed upload.
    store.putBackDots(failed);
    QList<DotRecord> dots = drain(store);
    ASSERT_EQ(dots.size(), 3);
    EXPECT_EQ(dots[0].pp1, QStringLiteral("a"));
    EXPECT_EQ(dots[1].pp1, QStringLiteral("b"));
    EXPECT_EQ(dots[2].pp1, QStringLiteral("c"));

    // Beyond the limit the oldest dots are dropped, the newest kept.
    store.setRequeueLimit(2);
    store.addDot(QStringLiteral("KWOZXJSDZXZB_1"), QStringLiteral("new"));
    // The limit of 2 counts the waiting dot as well: a, b, c and new make four, so a and b are
    // dropped from the front.
    store.putBackDots(dots);
    // Counts the list being filled, so it has to be read before drain swaps the lists.
    EXPECT_EQ(store.receivingCount(), 2);
    dots = drain(store);
    ASSERT_EQ(dots.size(), 2);
    EXPECT_EQ(dots[0].pp1, QStringLiteral("c"));
    EXPECT_EQ(dots[1].pp1, QStringLiteral("new"));
}

TEST_F(DataModelTest, RemoveFirstEventsKeepsTheRestInOrder)
{
    DataModel store(whitelist());
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(store.addEvent(QJsonObject{{"n", i}}));
    // Of the events 0 to 4 the first three go, which leaves 3 and 4.
    store.removeFirstEvents(3);
    ASSERT_EQ(store.events().size(), 2);
    EXPECT_EQ(store.events()[0].value("n").toInt(), 3);
    EXPECT_EQ(store.events()[1].value("n").toInt(), 4);

    for (int i = 5; i < 8; ++i)
        store.addEvent(QJsonObject{{"n", i}});
    // Five events are left by now (3 to 7). Asking for seven empties the queue instead of reaching
    // past its end.
    store.removeFirstEvents(7);
    EXPECT_TRUE(store.eventsEmpty());
}

TEST_F(DataModelTest, DefaultsOfBothChannels)
{
    DataModel store(whitelist());
    EXPECT_EQ(store.appId(), QStringLiteral("kwo"));
    EXPECT_EQ(store.businessId(), QStringLiteral("zezuz"));
    EXPECT_TRUE(store.common().isEmpty());
    EXPECT_EQ(store.role(), 1);
    // Nothing was set before, so these are the built-in values; u2 is still empty because no
    // device id has been filled in.
    const ETPublicParam p = store.publicParam();
    EXPECT_TRUE(p.u2.isEmpty());
    EXPECT_EQ(p.rpad, 1);
    EXPECT_EQ(p.channelType, 1);
    EXPECT_EQ(p.os, QStringLiteral("windows"));
    EXPECT_EQ(p.pd, QStringLiteral("tBnqRu"));
}

TEST_F(DataModelTest, PublicParamsTakeTheDeviceIdFromTheConfiguredCommand)
{
    // The command prints the id followed by "processorid". Its own last word is removed from the
    // output, which leaves the bare id.
    dir.write("version.ini", "[Device]\ndeviceIdCommand=echo BFEBFBFF000906EA processorid\n");
    dotbook::DotbookSettings::setProgramDir(QString::fromStdString(dir.path()));
    DataModel store(whitelist());
    ETPublicParam param;
    // Set to show that the caller's u2 is replaced by the device id, while the other fields are
    // taken over.
    param.u2 = QStringLiteral("ignored");
    param.rpad = 7;
    param.channelType = 8;
    param.os = QStringLiteral("windows");
    param.app_ver = QStringLiteral("2.3.4");
    param.pd = QStringLiteral("tBnqRu");
    store.setPublicParam(param);
    // The folder is a setting of the whole process, so it is put back for the tests that follow.
    dotbook::DotbookSettings::setProgramDir(QString());

    const ETPublicParam p = store.publicParam();
    EXPECT_EQ(p.u2, QStringLiteral("BFEBFBFF000906EA"));
    EXPECT_EQ(p.rpad, 7);
    EXPECT_EQ(p.channelType, 8);
    EXPECT_EQ(p.app_ver, QStringLiteral("2.3.4"));
}

TEST(WhitelistTest, BadFilesLeaveTheListEmpty)
{
    testsupport::TempDir dir;
    const struct
    {
        const char *name;
        const char *content; // nullptr: no file
    } cases[] = {
        {"missing", nullptr},
        {"not json", "points: none"},
        {"array", "[{\"points\": []}]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.content ? dir.write(std::string(c.name) + ".json", c.content)
                                           : dir.file("absent.json");
        Whitelist list;
        // The array case is valid JSON, yet load refuses it, as the outermost value must be an
        // object.
        EXPECT_FALSE(list.load(QString::fromStdString(path)));
        EXPECT_TRUE(list.points().isEmpty());
        EXPECT_TRUE(list.typeOf(QStringLiteral("KWOZXJSDZXZB_1")).isEmpty());
    }
}

TEST(WhitelistTest, MissingKeysAndWrongTypesReadAsEmpty)
{
    testsupport::TempDir dir;
    const std::string path = dir.write("et.json", R"({"points": [
        {"key_ids": [{"aad": "A", "type": "Click"}, {"aad": 5, "type": "Click"}, {"type": "Page"}]},
        {"pd": 3, "key_ids": "none"},
        7
    ]})");
    Whitelist list;
    ASSERT_TRUE(list.load(QString::fromStdString(path)));
    // Even the bare 7 counts as a point, an empty one, so one odd entry does not make the whole
    // file fail.
    ASSERT_EQ(list.points().size(), 3);
    EXPECT_TRUE(list.points()[0].pd.isEmpty());
    // The keys with a number for an id and with none at all are kept too, though they cannot be
    // looked up by "5".
    EXPECT_EQ(list.points()[0].keys.size(), 3);
    EXPECT_TRUE(list.points()[1].keys.isEmpty());
    EXPECT_EQ(list.typeOf(QStringLiteral("A")), QStringLiteral("Click"));
    // Keys whose id was not a string have an empty id and match nothing else.
    EXPECT_EQ(list.typeOf(QStringLiteral("5")), QString());
}

TEST(WhitelistTest, StoreWithoutWhitelistRefusesEveryDot)
{
    testsupport::TempDir dir;
    // file() only names a path here; nothing was written to it, so the store starts without a
    // list.
    DataModel store(QString::fromStdString(dir.file("et.json")));
    EXPECT_FALSE(store.addDot(QStringLiteral("KWOZXJSDZXZB_1"), QString()));
    store.swapLists();
    EXPECT_TRUE(store.drainEmpty());
}

} // namespace
