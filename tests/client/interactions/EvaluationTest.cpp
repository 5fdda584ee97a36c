// The end-of-lesson evaluation: a page's submit rules, the comment limit,
// the two pages' results with their dots, closing, and the teachers' photos
// fetched from the local school server into the picture folder.
#include "interactions/EvaluationWidget.h"
#include "interactions/TeacherEvaluationWidget.h"
#include "interactions/TweenedAnimation.h"

#include <trellis/AHighDefinitionIcon.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>
#include <memory>

#include "QtTestHelpers.h"
#include "SchoolSim.h"
#include "TempDir.h"

using testsupport::jsonArray;
using testsupport::qstr;
using testsupport::waitUntil;

namespace {

// evaluationType is the level that a tag belongs to. Four of the seven entries are usable: two for
// level 1 and one each for levels 2 and 3. The entry with id 0, the one without text and the one
// of type 4 are there to be left out.
const char *kTags = R"([
  {"evaluationType": 1, "evaluationTagId": 11, "evaluationTag": "讲得清楚"},
  {"evaluationType": 1, "evaluationTagId": 12, "evaluationTag": "有趣"},
  {"evaluationType": 2, "evaluationTagId": 21, "evaluationTag": "还行"},
  {"evaluationType": 3, "evaluationTagId": 31, "evaluationTag": "太快了"},
  {"evaluationType": 3, "evaluationTagId": 0, "evaluationTag": "无编号"},
  {"evaluationType": 3, "evaluationTagId": 32, "evaluationTag": ""},
  {"evaluationType": 4, "evaluationTagId": 41, "evaluationTag": "无等级"}])";

// Both kinds of page get the same tags and question, so that differences in behaviour come from
// the lecturer flag alone.
QJsonObject pageInfo(bool lecturer)
{
    return QJsonObject{{"teacherName", lecturer ? "李老师" : "王老师"},
                       {"tipContents", "老师讲的怎么样？"},
                       {"lecturer", lecturer},
                       {"teacherTagList", jsonArray(kTags)}};
}

// The dialog takes the names and ids of both teachers from these application properties, and they
// come back in its dots and results. The values hold Chinese text, hence the conversion from
// UTF-8.
void setSession()
{
    const QList<QPair<const char *, const char *>> values = {
        {"courseId", "c1"}, {"diyLessonId", "d1"},   {"teacherId", "t1"},   {"teacherName", "李老师"},
        {"tutorId", "u1"},  {"tutorName", "王老师"}, {"qvzStudentId", "s1"}};
    for (const auto &value : values)
        qApp->setProperty(value.first, QString::fromUtf8(value.second));
}

// A fatal assertion leaves only the function it stands in. A missing button is thus reported
// without being used, but the calling test goes on to its next line.
void click(QAbstractButton *button)
{
    ASSERT_NE(button, nullptr);
    button->click();
}

} // namespace

TEST(TeacherEvaluationWidget, SubmitNeedsTheTagsAndCommentOfItsLevel)
{
    struct Case
    {
        bool lecturer;
        int level;
        bool tag;
        bool comment;
        bool enabled;
    };
    // The lecturer's page needs a tag at every level and, at level 3, a comment too. The tutor's
    // page needs just a tag, also at level 3. A comment without a tag is never enough.
    const Case cases[] = {
        {true, 3, true, false, false}, {true, 3, false, true, false},   {true, 3, true, true, true},
        {true, 1, true, false, true},  {true, 2, true, false, true},    {true, 1, false, true, false},
        {false, 3, true, false, true}, {false, 2, false, false, false}, {false, 1, true, false, true},
    };
    for (const Case &c : cases) {
        // Each case has a page of its own, so no level, tag or comment is left over from the one
        // before.
        TeacherEvaluationWidget page;
        ASSERT_TRUE(page.setTeacherInfo(pageInfo(c.lecturer)));
        click(page.levelButton(c.level));
        if (c.comment)
            page.commentBox()->setPlainText(QStringLiteral("很好"));
        // value(0) gives a null pointer when the list is empty, which click() reports, whereas
        // at(0) would stop the whole program.
        if (c.tag)
            click(page.tagButtons(c.level).value(0));
        EXPECT_EQ(page.submitButton()->isEnabled(), c.enabled)
            << c.lecturer << " level " << c.level << " tag " << c.tag << " comment " << c.comment;
        // The page is never shown here, so isVisible() would be false for both roles; isHidden()
        // tells whether the box itself was hidden.
        EXPECT_EQ(page.commentBox()->isHidden(), !c.lecturer);
        EXPECT_EQ(page.commentBox()->placeholderText(), c.level == 3
                                                            ? QStringLiteral("告诉老师，激励我们做的更好（必填）")
                                                            : QStringLiteral("告诉老师，激励我们做的更好（选填）"));
    }
}

TEST(TeacherEvaluationWidget, ThePlaceholderIsLightAndTypedTextDark)
{
    TeacherEvaluationWidget page;
    ASSERT_TRUE(page.setTeacherInfo(pageInfo(true)));
    QTextEdit *comment = page.commentBox();
    // Grabs the comment box as an image and returns the grey level of its darkest pixel, from 0
    // for black to 255 for white. Drawn text is thin and smoothed, so an average would hardly
    // notice it, while the minimum does.
    const auto darkest = [comment] {
        const QImage shot = comment->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int level = 255;
        // Inside the border, where the text is drawn.
        for (int y = 4; y < shot.height() - 4; ++y)
            for (int x = 4; x < shot.width() - 4; ++x)
                level = qMin(level, qGray(shot.pixel(x, y)));
        return level;
    };
    // The placeholder may go down to 176 and typed text has to go below 128. The gap between the
    // two limits keeps small differences in font drawing from deciding the result.
    EXPECT_GE(darkest(), 0xB0) << "the placeholder is drawn as dark as typed text";
    comment->setPlainText(QStringLiteral("很好"));
    EXPECT_LT(darkest(), 0x80);
}

TEST(TeacherEvaluationWidget, OnlyWholeTagsOfALevelBecomeButtons)
{
    TeacherEvaluationWidget page;
    EXPECT_FALSE(page.setTeacherInfo(
        QJsonObject{{"teacherName", ""}, {"tipContents", "q"}, {"teacherTagList", jsonArray(kTags)}}));
    EXPECT_FALSE(
        page.setTeacherInfo(QJsonObject{{"teacherName", "n"}, {"tipContents", "q"}, {"teacherTagList", QJsonArray()}}));
    // The first refused call carried a full list of tags, so this shows that a refusal leaves no
    // buttons behind.
    EXPECT_TRUE(page.tagButtons(1).isEmpty());
    ASSERT_TRUE(page.setTeacherInfo(pageInfo(false)));
    EXPECT_EQ(page.tagButtons(1).size(), 2);
    EXPECT_EQ(page.tagButtons(2).size(), 1);
    ASSERT_EQ(page.tagButtons(3).size(), 1);
    EXPECT_EQ(page.tagButtons(3).at(0)->text(), QStringLiteral("太快了"));
    EXPECT_EQ(page.roleLabel()->text(), QStringLiteral("学习师"));
}

TEST(TeacherEvaluationWidget, AnotherLevelUnchecksEveryTag)
{
    setSession();
    TeacherEvaluationWidget page;
    ASSERT_TRUE(page.setTeacherInfo(pageInfo(true)));
    click(page.levelButton(1));
    click(page.tagButtons(1).at(0));
    click(page.tagButtons(1).at(1));
    EXPECT_EQ(page.evaluationResult().value("tagList").toArray().size(), 2);
    ASSERT_TRUE(page.submitButton()->isEnabled());

    click(page.levelButton(2));
    // All three levels are looked at, not just the new one: a tag still checked under a level no
    // longer shown could end up in the result of the level that is.
    for (int level = 1; level <= 3; ++level)
        for (QAbstractButton *tag : page.tagButtons(level))
            EXPECT_FALSE(tag->isChecked());
    EXPECT_FALSE(page.submitButton()->isEnabled());
    const QJsonObject result = page.evaluationResult();
    EXPECT_TRUE(result.value("tagList").toArray().isEmpty());
    // The result can be read at any time. It already names level 2 here although the page cannot
    // be submitted yet.
    EXPECT_EQ(result.value("evaluationType").toInt(), 2);
    click(page.tagButtons(2).at(0));
    EXPECT_TRUE(page.submitButton()->isEnabled());
}

TEST(TeacherEvaluationWidget, CommentStopsAtOneHundredCharacters)
{
    TeacherEvaluationWidget page;
    ASSERT_TRUE(page.setTeacherInfo(pageInfo(true)));
    click(page.levelButton(3));
    click(page.tagButtons(3).at(0));
    QSignalSpy toast(&page, &TeacherEvaluationWidget::signalShowToast);
    struct Case
    {
        int typed;
        int kept;
        int toasts;
    };
    // The toast comes on reaching the limit, not only on passing it: 100 characters are all kept
    // and still give one toast, and a paste of 150 is cut to 100 with one toast rather than fifty.
    for (const Case &c : {Case{99, 99, 0}, Case{100, 100, 1}, Case{150, 100, 1}}) {
        // The spy is emptied before each case, so the counts do not add up from one case to the
        // next.
        toast.clear();
        page.commentBox()->clear();
        page.commentBox()->setFocus();
        // This character takes a single QChar, so size() is the same as the number of characters
        // typed.
        page.commentBox()->insertPlainText(QString(c.typed, QChar(0x597D))); // a paste
        EXPECT_EQ(page.commentBox()->toPlainText().size(), c.kept) << c.typed;
        EXPECT_EQ(toast.size(), c.toasts) << c.typed;
        if (c.toasts) {
            EXPECT_EQ(toast.at(0).at(0).toString(), QStringLiteral("不可超过100个字哦！"));
        }
        EXPECT_TRUE(page.submitButton()->isEnabled());
    }
    // At level 3 the lecturer's comment is required, so emptying the box has to disable the button
    // again although the tag is still checked.
    page.commentBox()->clear();
    EXPECT_FALSE(page.submitButton()->isEnabled());
}

// Gives each test the session values and an empty temporary folder behind the search path
// "pictureDir", where the dialog keeps photos. Search paths hold for the whole process, so
// TearDown removes the entry before the folder itself goes with the fixture.
class EvaluationDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setSession();
        QDir::setSearchPaths("pictureDir", {qstr(pictures.path())});
    }
    void TearDown() override { QDir::setSearchPaths("pictureDir", {}); }

    // The data has the shape of the school server's answer. It carries no names, since those come
    // from the session properties, and by default the photo addresses are empty.
    QJsonObject data(const QString &teacherHead = {}, const QString &tutorHead = {}) const
    {
        return QJsonObject{{"teacherHead", teacherHead},
                           {"teacherTagList", jsonArray(kTags)},
                           {"tutorHead", tutorHead},
                           {"tutorTagList", jsonArray(kTags)}};
    }

    testsupport::TempDir pictures;
};

TEST_F(EvaluationDialog, BothPagesAreSavedTogetherAfterTheirDot)
{
    EvaluationWidget dialog;
    dialog.show();
    dialog.setEvaluationInfo(data());
    // Both signals write to one list, which shows the order between them; a spy for each signal
    // would only give separate counts.
    QStringList order;
    QJsonArray saved;
    QString dotValue;
    QObject::connect(&dialog, &EvaluationWidget::sglAddDot, [&](const QString &id, const QString &value) {
        order << id;
        dotValue = value;
    });
    QObject::connect(&dialog, &EvaluationWidget::signalSaveEvaluation, [&](const QJsonArray &array) {
        order << "save";
        saved = array;
    });

    TeacherEvaluationWidget *lecturer = dialog.lecturerPage();
    click(lecturer->levelButton(3));
    click(lecturer->tagButtons(3).at(0));
    lecturer->commentBox()->setPlainText(QStringLiteral("<b>慢一点</b>"));
    click(lecturer->submitButton());
    // The lecturer's submit starts the move to the tutor's page. That page counts as reached only
    // once it is visible, and the card used for the move must be gone by then.
    EXPECT_EQ(dialog.geometryAnimation()->state(), QAbstractAnimation::Running);
    ASSERT_TRUE(testsupport::waitUntil([&] { return dialog.tutorPage()->isVisible(); }, 4000));
    EXPECT_FALSE(dialog.tweenCard()->isVisible());

    TeacherEvaluationWidget *tutor = dialog.tutorPage();
    click(tutor->levelButton(1));
    click(tutor->tagButtons(1).at(1));
    // Submitting the first page sends neither a dot nor a save. Its result is held until the
    // tutor's page is submitted too.
    EXPECT_TRUE(order.isEmpty());
    click(tutor->submitButton());

    EXPECT_EQ(order, QStringList({"KWOZXJSDZXZB_162", "save"}));
    EXPECT_EQ(QJsonDocument::fromJson(dotValue.toUtf8()).object(), QJsonObject({{"courseId", "c1"},
                                                                                {"diyLessonId", "d1"},
                                                                                {"teacherId", "t1"},
                                                                                {"tutorId", "u1"},
                                                                                {"qvzStudentId", "s1"}}));
    // The dot's value has to be compact JSON on a single line.
    EXPECT_FALSE(dotValue.contains('\n'));
    // The lecturer comes first with teacherType 1, the tutor second with 2. Markup typed as a
    // comment stays plain text exactly as typed, and the tutor's unused comment is sent as an
    // empty string instead of being left out.
    const QJsonArray expected = jsonArray(R"([
      {"teacherId": "t1", "teacherName": "李老师", "teacherType": 1, "evaluationType": 3,
       "evaluationContent": "<b>慢一点</b>", "tagList": [{"evaluationTagId": 31, "evaluationTag": "太快了"}]},
      {"teacherId": "u1", "teacherName": "王老师", "teacherType": 2, "evaluationType": 1,
       "evaluationContent": "", "tagList": [{"evaluationTagId": 12, "evaluationTag": "有趣"}]}])");
    EXPECT_EQ(saved, expected);

    // A failed save leaves the tutor page usable: the same array goes again.
    click(tutor->submitButton());
    // The second submit adds another dot and another save, which makes four entries.
    EXPECT_EQ(order.size(), 4);
    EXPECT_EQ(saved, expected);
}

TEST_F(EvaluationDialog, CloseButtonSendsItsDotAndNothingElse)
{
    EvaluationWidget dialog;
    dialog.show();
    dialog.setEvaluationInfo(data());
    QSignalSpy dots(&dialog, &EvaluationWidget::sglAddDot);
    QSignalSpy saves(&dialog, &EvaluationWidget::signalSaveEvaluation);
    // Neither page has been filled in, and closing must work all the same without saving anything.
    QTest::mouseClick(dialog.closeButton(), Qt::LeftButton);
    ASSERT_EQ(dots.size(), 1);
    EXPECT_EQ(dots.at(0).at(0).toString(), QStringLiteral("KWOZXJSDZXZB_163"));
    EXPECT_EQ(saves.size(), 0);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(EvaluationDialog, FinishPageClosesTheDialogByItself)
{
    EXPECT_EQ(EvaluationWidget::FinishCloseMs, 3000);
    {
        EvaluationWidget dialog;
        dialog.show();
        // The real delay of 3000 ms is checked as a constant above; the shorter one only speeds up
        // the test.
        dialog.setFinishCloseDelay(50);
        dialog.showFinishPage();
        EXPECT_FALSE(dialog.contentLayer()->isVisible());
        EXPECT_TRUE(dialog.finishPage()->isVisible());
        EXPECT_TRUE(testsupport::waitUntil([&] { return !dialog.isVisible(); }, 2000));
    }
    // Deleted before the close: the pending close goes with it.
    auto *dialog = new EvaluationWidget;
    dialog->show();
    dialog->setFinishCloseDelay(50);
    dialog->showFinishPage();
    delete dialog;
    // Waits past the 50 ms delay, so that a close still pending for the deleted dialog would run
    // here, within the test.
    QTest::qWait(100);
}

TEST_F(EvaluationDialog, PhotosLandInsideThePictureFolderWhateverTheNames)
{
    testsupport::TempDir served;
    QImage photo(QSize(64, 64), QImage::Format_ARGB32);
    photo.fill(Qt::blue);
    photo.save(qstr(served.file("photo.png")));
    testsupport::SchoolSim sim(testsupport::SchoolSim::Options{{}, served.path()});
    ASSERT_TRUE(sim.ok());
    // Name and id both hold path parts. Put into a file name as they are, they would lead out of
    // the picture folder.
    qApp->setProperty("tutorName", QStringLiteral("/../../x"));
    qApp->setProperty("tutorId", QStringLiteral("../u1"));

    const QString tutorPath = EvaluationWidget::photoPath("../u1", "/../../x");
    // The canonical path has links resolved, as a temporary folder may be reached through one, so
    // that the real folders are compared.
    const QString folder = QDir(qstr(pictures.path())).canonicalPath();
    EXPECT_EQ(QFileInfo(tutorPath).absolutePath(), folder) << tutorPath.toStdString();
    // The lecturer's photo is there already: no download for it.
    const QString lecturerPath = EvaluationWidget::photoPath("t1", "李老师");
    // The file must be in place before setEvaluationInfo is called, so that the dialog finds it
    // and shows it without asking the server.
    photo.save(lecturerPath);

    EvaluationWidget dialog;
    dialog.setEvaluationInfo(data(qstr(sim.url("files/photo.png")), qstr(sim.url("files/photo.png"))));
    // The icon's path changes only once the download has ended and been accepted, so this waits
    // for the whole way from request to display.
    ASSERT_TRUE(testsupport::waitUntil([&] { return dialog.tutorPage()->photo()->iconPath() == tutorPath; }, 10000));
    EXPECT_TRUE(QFileInfo::exists(tutorPath));
    EXPECT_EQ(dialog.lecturerPage()->photo()->iconPath(), lecturerPath);
    // Both photos have the same address, so a single request shows that just the tutor's was
    // fetched.
    EXPECT_EQ(jsonArray(sim.requests("/files/photo.png")).size(), 1);
    // The folder holds the lecturer's file saved above and the tutor's downloaded one, and nothing
    // besides.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);

    // Results that are not this dialog's photos change nothing.
    const QString other = qstr(served.file("photo.png"));
    // Each call is wrong in one way: the first lacks the evaluation mark, the second reports a
    // failure, and the third is marked and successful but names a file that is not the tutor's
    // photo path.
    dialog.slotDownloadFinished(true, QJsonObject{{"dest", other}, {"lecturer", false}});
    dialog.slotDownloadFinished(false, QJsonObject{{"evaluation", true}, {"dest", other}, {"lecturer", false}});
    dialog.slotDownloadFinished(true, QJsonObject{{"evaluation", true}, {"dest", other}, {"lecturer", false}});
    EXPECT_EQ(dialog.tutorPage()->photo()->iconPath(), tutorPath);
    qApp->setProperty("tutorName", QStringLiteral("王老师"));
    qApp->setProperty("tutorId", QStringLiteral("u1"));
}

TEST_F(EvaluationDialog, DeletedWhileItsPhotoIsStillComing)
{
    testsupport::TempDir served;
    QImage photo(QSize(64, 64), QImage::Format_ARGB32);
    photo.fill(Qt::green);
    photo.save(qstr(served.file("slow.png")));
    testsupport::SchoolSim sim(testsupport::SchoolSim::Options{{}, served.path()});
    ASSERT_TRUE(sim.ok());
    const QString tutorPath = EvaluationWidget::photoPath("u1", "王老师");

    auto *dialog = new EvaluationWidget;
    // The server sends 256 bytes at a time with 40 ms between them, so the download is still
    // running when the dialog is deleted.
    dialog->setEvaluationInfo(data({}, qstr(sim.url("files/slow.png?chunk=256&chunkDelayMs=40"))));
    // Deleting the dialog before the server has seen the request could mean that no download had
    // begun.
    ASSERT_TRUE(waitUntil([&] { return jsonArray(sim.requests("/files/slow.png")).size() == 1; }, 5000));
    delete dialog;
    // The download ends on its own; its result reaches no dialog.
    EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(tutorPath); }, 10000));
    // Gives the result of the finished download time to be delivered, so that a call into the
    // deleted dialog would happen inside this test.
    QTest::qWait(50);
}

TEST_F(EvaluationDialog, WithoutAPictureFolderNoPhotoIsFetched)
{
    // With no folder behind the search path there is nowhere to keep a photo, and photoPath says
    // so with an empty string.
    QDir::setSearchPaths("pictureDir", {});
    EXPECT_TRUE(EvaluationWidget::photoPath("t1", "李老师").isEmpty());
}

TEST(TweenedAnimation, FadesASnapshotOfItsTarget)
{
    QWidget target;
    target.resize(100, 60);
    target.setStyleSheet("background:red;");
    target.show();
    TweenedAnimation tween;
    EXPECT_FALSE(tween.setWidgetOpacity(0.5)); // no target yet
    // A null target must be taken without harm, and a real one must still be accepted after it.
    tween.setTargetWidget(nullptr);
    tween.setTargetWidget(&target);
    EXPECT_EQ(tween.size(), target.size());
    // Opacity outside 0 to 1 is refused with false. The value set next is then read back to show
    // that the tween still works.
    EXPECT_FALSE(tween.setWidgetOpacity(1.5));
    EXPECT_TRUE(tween.setWidgetOpacity(0.5));
    EXPECT_DOUBLE_EQ(tween.widgetOpacity(), 0.5);
    QSignalSpy finished(&tween, &TweenedAnimation::finished);
    tween.setDuration(50);
    tween.start();
    // The target is hidden as soon as the fade starts: the tween shows its picture of the target
    // in its place, at the same size.
    EXPECT_FALSE(target.isVisible());
    EXPECT_TRUE(testsupport::waitForSignal(finished, 2000));
    EXPECT_DOUBLE_EQ(tween.widgetOpacity(), 0.0);
}

// A fade deleted half-way (a page closed while it fades) stops quietly: its
// animation goes with it and relays nothing from the half-destroyed widget.
TEST(TweenedAnimation, DeletedWhileFadingRelaysNothingOnItsWayOut)
{
    QWidget target;
    target.resize(100, 60);
    target.show();
    auto *tween = new TweenedAnimation;
    tween->setTargetWidget(&target);
    // Ten seconds is far longer than the test runs, so the fade is certainly under way when the
    // tween is deleted.
    tween->setDuration(10000);
    QSignalSpy states(tween, &TweenedAnimation::stateChanged);
    tween->start();
    ASSERT_EQ(tween->opacityAnimation()->state(), QAbstractAnimation::Running);
    // The one change so far is from stopped to running. An animation stopped during destruction
    // would report a second one, which the count after the delete rules out.
    ASSERT_EQ(states.count(), 1);
    delete tween;
    EXPECT_EQ(states.count(), 1);
}

// The dialog as the classroom shows it, at the classroom's default and its
// smallest size, before and after a level is chosen: the name stands clear
// below the photo with the card's spacing, the question below the name, the
// level buttons below the question, and nothing runs out of the page.
TEST_F(EvaluationDialog, TheLecturerPageKeepsItsPartsApart)
{
    const QDir shots(QString::fromUtf8(KWO_REWARDS_SCREENSHOTS));
    // QPixmap's save does not create folders, so the folder has to exist first.
    QDir().mkpath(shots.path());
    for (const QSize size : {QSize(1434, 810), QSize(1024, 718)}) {
        // Every mix of size and state gets a new dialog, so the layout is never one left over from
        // another size.
        for (const bool chosen : {false, true}) {
            EvaluationWidget dialog;
            dialog.resize(size);
            dialog.show();
            dialog.setEvaluationInfo(data());
            TeacherEvaluationWidget *page = dialog.lecturerPage();
            if (chosen) {
                click(page->levelButton(1));
                ASSERT_TRUE(waitUntil([&] { return page->detailsContent()->isVisible(); }, 5000));
            }
            // Lets pending layout and paint events run, so that the positions measured below are
            // the final ones.
            QApplication::processEvents();
            const QString tag =
                QStringLiteral("%1x%2%3").arg(size.width()).arg(size.height()).arg(chosen ? "-chosen" : "");
            dialog.grab().save(shots.filePath(QStringLiteral("evaluation-%1.png").arg(tag)));

            // The parts may sit in different parents, so each is mapped into the page's
            // coordinates before it is compared.
            const auto inPage = [page](QWidget *w) { return QRect(w->mapTo(page, QPoint()), w->size()); };
            const QRect photo = inPage(page->photo());
            const QRect name = inPage(page->nameLabel());
            EXPECT_EQ(page->nameLabel()->text(), QStringLiteral("李老师"));
            // QRect's bottom() is the last row inside the rectangle, one less than top plus
            // height, hence the extra 1. A photo with its bottom at 99 and a name with its top at
            // 108 are 8 pixels apart.
            EXPECT_GE(name.top() - photo.bottom() - 1, 8) << tag.toStdString() << ": the name touches the photo";
            EXPECT_GE(name.height(), page->nameLabel()->fontMetrics().height())
                << tag.toStdString() << ": the name is cut";
            const QRect level = inPage(page->levelButton(1));
            // Leaves room for the question between name and buttons: 38 pixels with 20 above and
            // 20 below, so the buttons start at least 78 pixels under the name.
            EXPECT_GE(level.top(), name.bottom() + 1 + 20 + 38 + 20) << tag.toStdString();
            // The submit button's place counts only once a level has been chosen; before that the
            // check passes regardless.
            EXPECT_TRUE(page->rect().contains(inPage(page->submitButton())) || !chosen) << tag.toStdString();
            EXPECT_TRUE(dialog.rect().contains(QRect(page->mapTo(&dialog, QPoint()), page->size())))
                << tag.toStdString();
            // The tutor's card peeking out beside the page stays inside the dialog.
            ASSERT_TRUE(dialog.tweenCard()->isVisible());
            EXPECT_TRUE(dialog.rect().contains(dialog.tweenCard()->geometry()))
                << tag.toStdString() << ": the tutor's card runs out of the dialog";
        }
    }
}

// The demo lesson's school server gives the evaluation what a real lesson
// gives: it asks for the dialog and offers tags for every level of both
// teachers, so that the pages show the name, the question and the tags.
TEST_F(EvaluationDialog, TheDemoLessonOffersTagsForBothTeachers)
{
    testsupport::SchoolSim sim(testsupport::SchoolSim::Options{{KWO_DEMO_ROUTES}});
    ASSERT_TRUE(sim.ok());
    QNetworkAccessManager network;
    // Sends an empty JSON object and waits for the reply, so the calls can be written one after
    // another. If the answer is late or no JSON, an empty object comes back and the checks below
    // fail without a crash.
    const auto post = [&](const char *path) {
        QNetworkRequest request(QUrl(qstr(sim.url(std::string("tav/learning/studentWin/user/course/") + path))));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QNetworkReply *reply = network.post(request, QByteArray("{}"));
        waitUntil([reply] { return reply->isFinished(); }, 10000);
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return answer.value(QStringLiteral("data")).toObject();
    };
    EXPECT_TRUE(post("evaluation/pop").value(QStringLiteral("pop")).toBool()) << "the demo never asks for the dialog";
    const QJsonObject tags = post("evaluationTag/query");

    EvaluationWidget dialog;
    dialog.resize(1434, 810);
    dialog.show();
    // The server's answer goes in unchanged, which checks that its field names are those the
    // dialog reads.
    dialog.setEvaluationInfo(tags);
    for (TeacherEvaluationWidget *page : {dialog.lecturerPage(), dialog.tutorPage()}) {
        EXPECT_FALSE(page->nameLabel()->text().isEmpty());
        for (int level = 1; level <= 3; ++level)
            EXPECT_FALSE(page->tagButtons(level).isEmpty()) << "no tags of level " << level;
    }
    TeacherEvaluationWidget *lecturer = dialog.lecturerPage();
    click(lecturer->levelButton(3));
    // isVisible() on a tag is true only when its parents are shown as well, so the details must
    // have appeared before the tags are checked.
    ASSERT_TRUE(waitUntil([&] { return lecturer->detailsContent()->isVisible(); }, 5000));
    const QDir shots(QString::fromUtf8(KWO_REWARDS_SCREENSHOTS));
    QDir().mkpath(shots.path());
    dialog.grab().save(shots.filePath(QStringLiteral("evaluation-demo.png")));
    // A button narrower than its own text would cut the tag off, so the drawn width of the text is
    // the least it may have.
    for (QAbstractButton *tag : lecturer->tagButtons(3))
        EXPECT_TRUE(tag->isVisible() && tag->width() >= tag->fontMetrics().horizontalAdvance(tag->text()))
            << tag->text().toStdString();
}
