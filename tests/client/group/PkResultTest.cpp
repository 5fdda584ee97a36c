// The final result popup as the classroom window shows it: over the
// classroom area, teammates and the reply's data given, then shown. The
// gold falls only after the gold box is opened, and the popup then closes
// itself.
#include "PkTestSupport.h"

#include "group/AGoldAnimationWidget.h"
#include "group/APkEndWidget.h"
#include "group/APkResultWidget.h"
#include "group/AddGoldWidget.h"
#include "group/GroupAnimationLabel.h"
#include "group/GroupLabel.h"

#include <trellis/ABorderLabel.h>
#include <trellis/ALabel.h>
#include "widgets/APngAnimationLabel.h"
#include "widgets/AScatterFlowers.h"
#include <QtTestHelpers.h>
#include <TempDir.h>

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using testsupport::waitUntil;

namespace {

// Follows the result popup from its data to its closing. The popup takes its members and the reply
// through setters, but the group, the student's own photo and downloaded pictures come from
// application properties and the resDir search path, which the fixture prepares. There are five
// seats with the student in the middle one, index 2. The popup deletes itself when it closes, so
// the tests hold it in a QPointer and take a null pointer as the sign of closing.
const char kDefaultPhoto[] = "imageDir:/common/defaultPhoto.png";

class PkResultTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pktest::useClientPictureFolder();
        // Search paths are shared by the whole process, so the old ones are kept for TearDown. The
        // temporary folder starts empty: a member has a downloaded picture only if the test saves
        // one.
        savedResDir = QDir::searchPaths(QStringLiteral("resDir"));
        QDir::setSearchPaths(QStringLiteral("resDir"), {testsupport::qstr(tmp.path())});
        qApp->setProperty("groupInfo", QVariantMap{{"groupName", "熊猫队"}, {"groupIconName", "tiger"}});
        // Without a path the student's own seat shows the default photo.
        qApp->setProperty("studentPhotoPath", QVariant());
        classroom.resize(1366, 768);
        classroom.show();
    }
    void TearDown() override
    {
        // Does nothing when the popup has already closed itself, as the QPointer is then null. It
        // runs before the classroom, the popup's parent, is destroyed.
        delete popup;
        QDir::setSearchPaths(QStringLiteral("resDir"), savedResDir);
        qApp->setProperty("groupInfo", QVariant());
    }

    // As the classroom window does on a successful final result reply.
    void showResult(const QVariantList &members, const char *data)
    {
        popup = new APkEndWidget(&classroom);
        popup->setGeometry(0, 0, classroom.width(), classroom.height());
        // A short delay before closing, so the tests do not have to sit through the usual one.
        popup->setCloseDelay(50);
        popup->setStudentInfo(members);
        popup->setPkResult(testsupport::jsonObject(data).toVariantMap());
        popup->show();
    }

    testsupport::TempDir tmp;
    QStringList savedResDir;
    QWidget classroom;
    QPointer<APkEndWidget> popup;
};

TEST_F(PkResultTest, TheGoldFallsOnlyAfterTheBoxIsOpenedAndThePopupThenCloses)
{
    // One teammate's picture was downloaded before (under the safe key).
    QImage picture(40, 40, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    // The file is found by its name, "member_" followed by the student id, so this picture belongs
    // to the first teammate, id 101.
    ASSERT_TRUE(picture.save(testsupport::qstr(tmp.file("member_101.png"))));
    // Ids come as a number and as text, and two names carry markup or a path. There is one
    // teammate more than the four seats beside the student.
    const QVariantList members = {
        QVariantMap{{"qvzStudentId", 101}, {"studentName", "小明"}},
        QVariantMap{{"qvzStudentId", "102"}, {"studentName", "<b>小红</b>"}},
        QVariantMap{{"qvzStudentId", "103"}, {"studentName", "../小刚"}},
        QVariantMap{{"qvzStudentId", "104"}, {"studentName", "小丽"}},
        QVariantMap{{"qvzStudentId", "105"}, {"studentName", "小五"}},
    };
    pktest::EffectRecorder recorder;
    showResult(members, R"({"totalResult": {"status": 1, "content": "3胜2负"}, "score": 20, "totalScore": 80})");

    EXPECT_EQ(popup->summary()->text(), QStringLiteral("熊猫队：3胜2负"));
    EXPECT_EQ(popup->resultPage()->ribbon()->text(), QStringLiteral("胜利"));
    EXPECT_EQ(popup->resultPage()->animal()->imagePath(),
              QStringLiteral("imageDir:/groupRoom/pk/animal/tiger_big.png"));
    // Teammates fill the seats around the student: the first two take seats 0 and 1, the student
    // seat 2, the third and fourth seats 3 and 4. The fifth, 小五, is not listed.
    const QStringList names = {"小明", "<b>小红</b>", "我", "../小刚", "小丽"};
    for (int i = 0; i < 5; ++i) {
        // When a name label has a tooltip, the tooltip's shown text is compared, otherwise the
        // label's own text.
        EXPECT_EQ(popup->slot(i)->nameLabel()->toolTip().isEmpty()
                      ? popup->slot(i)->nameLabel()->text()
                      : testsupport::shownToolTip(popup->slot(i)->nameLabel()->toolTip()),
                  names.at(i))
            << i;
        EXPECT_FALSE(popup->goldAnimation(i)->isHidden()) << i;
    }
    EXPECT_EQ(popup->slot(0)->photoPath(), testsupport::qstr(tmp.file("member_101.png")));
    EXPECT_EQ(popup->slot(1)->photoPath(), QLatin1String(kDefaultPhoto));
    EXPECT_EQ(popup->slot(2)->photoPath(), QLatin1String(kDefaultPhoto));
    // The picture key is built from the id 103 and not from the name, which contains "../" and
    // must not become part of a path.
    EXPECT_EQ(popup->slot(3)->property("headIcon").toString(), QStringLiteral("member_103"));
    EXPECT_EQ(popup->slot(4)->nameLabel()->text(), QStringLiteral("小丽"));
    // A name such as <b>小红</b> has to appear literally, not as bold text.
    EXPECT_TRUE(testsupport::labelsShowingMarkup(popup).isEmpty());

    // The result page pops in (with its sound) and gives way to the gold box.
    EXPECT_EQ(recorder.effects, QStringList({"headImageAppear.wav"}));
    // The popup is tested first because it may be gone by the time the condition is evaluated
    // again.
    ASSERT_TRUE(waitUntil([&] { return popup && popup->resultPage()->goldBox()->isVisible(); }, 8000));
    // Gives the gold time to fall by mistake. Without this pause the checks below would pass
    // simply because they ran too early.
    QTest::qWait(700);
    ASSERT_TRUE(popup);
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(popup->goldAnimation(i)->fall()->state(), QMovie::Running) << i;
    EXPECT_EQ(recorder.effects, QStringList({"headImageAppear.wav"}));

    // Connected before the click, so that the end of the middle member's gold cannot be missed.
    // The spy stays usable after the popup is deleted.
    QSignalSpy middleDone(popup->goldAnimation(2), &AGoldAnimationWidget::sigGoldAddFinished);
    APngAnimationLabel *box = popup->resultPage()->goldBox();
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    EXPECT_FALSE(box->isVisible());
    EXPECT_TRUE(popup->resultPage()->goldPill()->isVisible());
    ASSERT_TRUE(waitUntil([&] { return recorder.effects.contains("goldFall.wav"); }, 5000));
    EXPECT_EQ(popup->goldAnimation(2)->fall()->state(), QMovie::Running);
    ASSERT_TRUE(waitUntil([&] { return popup.isNull(); }, 10000)) << "the popup stayed";
    EXPECT_EQ(middleDone.count(), 1);
}

// The popup never waits over the classroom for a click: a gold box left
// shut closes it a while after it came up, and an opened box closes it even
// when no member's gold ends the sequence.
TEST_F(PkResultTest, ThePopupClosesByItselfWhetherOrNotTheBoxIsOpened)
{
    const struct
    {
        const char *name;
        bool withMembers;
        bool open;
        // In the first case 150 lets the unopened wait run out quickly. In the second, 60000 lies
        // far beyond the 5000 allowed for closing, so the popup can only close in time because the
        // box was opened.
        int unopenedWait;
    } cases[] = {
        {"box left shut", true, false, 150},
        {"opened, no member's gold shown", false, true, 60000},
    };
    for (const auto &c : cases) {
        popup = new APkEndWidget(&classroom);
        popup->setGeometry(0, 0, classroom.width(), classroom.height());
        popup->setCloseDelay(50);
        popup->setUnopenedWait(c.unopenedWait);
        if (c.withMembers)
            popup->setStudentInfo({QVariantMap{{"qvzStudentId", 101}, {"studentName", "小明"}}});
        popup->setPkResult(testsupport::jsonObject(R"({"totalResult": {"status": 2}, "score": 5})").toVariantMap());
        popup->show();
        // The wait starts with the gold box, not with the popup.
        ASSERT_TRUE(waitUntil([&] { return popup && popup->resultPage()->goldBox()->isVisible(); }, 8000)) << c.name;
        if (c.open) {
            APngAnimationLabel *box = popup->resultPage()->goldBox();
            QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
        }
        EXPECT_TRUE(waitUntil([&] { return popup.isNull(); }, 5000)) << c.name << ": the popup stayed";
        // Removes a popup that failed to close before the next round replaces the pointer; after a
        // normal closing the pointer is null and nothing happens.
        delete popup;
    }
}

TEST_F(PkResultTest, EachResultHasItsRibbonLookSoundAndFlowers)
{
    // One row per status: the ribbon's text, the background picture, the ribbon's colour, and
    // whether the sound and the flowers belong to it. Status 0 shares the look of a win but has an
    // empty ribbon, no sound and no flowers.
    struct Case
    {
        int status;
        const char *text;
        const char *background;
        const char *ribbonColour;
        bool sound;
        bool flowers;
    };
    const Case cases[] = {
        {1, "胜利", "bj_victory.png", "#FF2E60", true, true},
        {2, "继续加油", "bj_fail.png", "#00D1FF", false, false},
        {3, "势均力敌", "bj_victory.png", "#FF2E60", true, false},
        {0, "", "bj_victory.png", "#FF2E60", false, false},
    };
    for (const Case &c : cases) {
        // Made before the popup, since the sound is already expected right after showResult
        // returns.
        pktest::EffectRecorder recorder;
        // The temporary byte array lives until the end of this statement, so the pointer passed to
        // showResult is valid throughout the call.
        showResult({}, QStringLiteral(R"({"totalResult": {"status": %1, "content": "x"}})").arg(c.status).toUtf8());
        APkResultWidget *page = popup->resultPage();
        EXPECT_EQ(page->ribbon()->text(), QString::fromUtf8(c.text)) << c.status;
        EXPECT_TRUE(page->background()->imagePath().endsWith(QLatin1String(c.background))) << c.status;
        EXPECT_TRUE(page->ribbon()->styleSheet().contains(QLatin1String(c.ribbonColour))) << c.status;
        EXPECT_EQ(recorder.effects.contains("headImageAppear.wav"), c.sound) << c.status;
        // Only the middle member without teammates.
        EXPECT_FALSE(popup->goldAnimation(2)->isHidden());
        EXPECT_TRUE(popup->goldAnimation(0)->isHidden());
        // Past the appearance: the flowers fall or stay hidden.
        QSignalSpy appeared(page, &APkResultWidget::sigAppearAnimationFinished);
        ASSERT_TRUE(testsupport::waitForSignal(appeared, 3000)) << c.status;
        QCoreApplication::processEvents();
        // Flowers that exist and are visible are not enough: at least one must have been sent. The
        // pointer is tested first because it may be null.
        const bool falling = popup->flowers() && popup->flowers()->isVisible() && popup->flowers()->sendCount() > 0;
        EXPECT_EQ(falling, c.flowers) << c.status;
        delete popup;
    }
}

// A team of three: the result lists the student and the two teammates, and
// no empty seat as a member; the student's own photo is a disc with a smooth
// rim.
TEST_F(PkResultTest, OnlyMembersAreListedAndTheOwnPhotoIsSmooth)
{
    QImage own(120, 120, QImage::Format_ARGB32);
    // The photo is fully opaque, so every half-transparent pixel found later comes from cutting it
    // to a disc.
    own.fill(QColor("#3060C0"));
    const QString ownPath = testsupport::qstr(tmp.file("own.png"));
    ASSERT_TRUE(own.save(ownPath));
    qApp->setProperty("studentPhotoPath", ownPath);
    showResult({QVariantMap{{"qvzStudentId", 101}, {"studentName", "小明"}},
                QVariantMap{{"qvzStudentId", 102}, {"studentName", "小红"}}},
               R"({"totalResult": {"status": 2, "content": "2胜3负"}, "score": 10, "totalScore": 40})");
    // Two teammates take seats 0 and 1 and the student seat 2; seats 3 and 4 stay hidden instead
    // of showing empty members.
    const bool shown[] = {true, true, true, false, false};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(popup->slot(i)->isVisible(), shown[i]) << i;

    const QImage head =
        popup->slot(2)->photo()->head()->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(head.isNull());
    int partial = 0;
    for (int y = 0; y < head.height(); ++y)
        for (int x = 0; x < head.width(); ++x) {
            const int alpha = qAlpha(head.pixel(x, y));
            // Adds 1 for each pixel that is neither fully transparent nor fully opaque, which is
            // what a smoothed edge consists of.
            partial += alpha > 0 && alpha < 255;
        }
    // A rim cut without smoothing has no such pixels at all. A disc's rim is about 3.14 widths
    // long, so a smooth one easily gives more than one width of them.
    EXPECT_GT(partial, head.width()) << "the rim of the photo is jagged";
    qApp->setProperty("studentPhotoPath", QVariant());
}

} // namespace
