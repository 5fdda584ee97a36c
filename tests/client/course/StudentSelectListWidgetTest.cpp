// The choice among the students of one account.
#include "CourseTestSupport.h"

#include <trellis/AHighDefinitionIcon.h>
#include "widgets/AListWidget.h"
#include "course/StudentListItem.h"
#include "course/StudentSelectListWidget.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "QtTestHelpers.h"
#include "TempDir.h"

using namespace coursetest;
using testsupport::qstr;

namespace {

// Drives the student choice from the outside: rows are filled from a JSON array, photos arrive by
// file path, and real mouse events pick a row. A photo finds its row through a key made of the
// student's id and studentName, so the rows must be filled before photos are handed in. A pick
// sends the photo path first, then the whole student object, and hides the card; the tests
// therefore show the card again before picking once more. The last test takes a single row by
// itself and checks its pressed and released looks.
QJsonArray students()
{
    // The ids come both as numbers and as a string, and both kinds must work in the photo key. The
    // second studentName holds a dot, the third student has an overlong name and an empty
    // institution.
    return QJsonArray{QJsonObject{{"id", 1001},
                                  {"studentName", "xiaoming"},
                                  {"truthName", QStringLiteral("王小明")},
                                  {"institutionName", QStringLiteral("北京第一实验小学")},
                                  {"telphone", "138"}},
                      QJsonObject{{"id", "1002"},
                                  {"studentName", "xiao.hong"},
                                  {"truthName", QStringLiteral("李小红")},
                                  {"institutionName", QStringLiteral("上海市第二中心小学")}},
                      QJsonObject{{"id", 1003},
                                  {"studentName", "long"},
                                  {"truthName", QStringLiteral("一个名字非常非常非常非常非常非常非常非常长的学员")},
                                  {"institutionName", ""}}};
}

// Sends the events straight to the row, so its position in the list plays no part. A press alone
// is not a pick; the release must follow.
void clickRow(StudentListItem *row)
{
    QTest::mousePress(row, Qt::LeftButton, Qt::NoModifier, row->rect().center());
    QTest::mouseRelease(row, Qt::LeftButton, Qt::NoModifier, row->rect().center());
}

// Creates the missing folders first, because saving an image doesn't. The path is returned so that
// a call can stand where the path is needed.
QString writePhoto(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    image.save(path, "PNG");
    return path;
}

} // namespace

TEST(StudentSelectListWidget, RowsShowNameAndInstitution)
{
    StudentSelectListWidget card;
    EXPECT_TRUE(card.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(card.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(card.windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(card.titleLabel()->text(), QStringLiteral("请选择学员"));
    EXPECT_EQ(card.subtitleLabel()->text(), QStringLiteral("您同一账号下存在多个学员信息，请选择:"));

    card.setStudents(students());
    ASSERT_EQ(card.list()->count(), 3);
    EXPECT_EQ(card.row(0)->studentNameLabel()->text(), QStringLiteral("王小明"));
    EXPECT_EQ(card.row(0)->organizationLabel()->text(), QStringLiteral("北京第一实验小学"));
    // The key joins id and studentName, not the truthName on display: 1001 and "xiaoming" give
    // "1001xiaoming".
    EXPECT_EQ(card.row(0)->photoKey(), QStringLiteral("1001xiaoming"));
    EXPECT_EQ(card.row(0)->photo()->iconPath(), QStringLiteral(":/images/defaultPhoto.png"));
    // A long name is cut at the right, the whole name in the tool tip.
    StudentListItem *longRow = card.row(2);
    // The label holds the shortened text itself, which is why it differs from the tool tip; 0x2026
    // is the ellipsis character.
    EXPECT_NE(longRow->studentNameLabel()->text(), longRow->studentNameLabel()->toolTip());
    EXPECT_TRUE(longRow->studentNameLabel()->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(longRow->studentNameLabel()->toolTip(),
              QStringLiteral("一个名字非常非常非常非常非常非常非常非常长的学员"));
    EXPECT_TRUE(longRow->organizationLabel()->text().isEmpty());

    // A second fill (another account after "切换账号") replaces the rows:
    // none of the first account's students can still be picked.
    QJsonObject other = students().at(0).toObject();
    // Only the id and the shown name change, so a row left over from the first fill would give
    // itself away by either.
    other["id"] = 2001;
    other["truthName"] = QStringLiteral("李四");
    card.setStudents(QJsonArray{other});
    ASSERT_EQ(card.list()->count(), 1);
    EXPECT_EQ(card.row(0)->studentNameLabel()->text(), QStringLiteral("李四"));
    QSignalSpy selected(&card, &StudentSelectListWidget::selectedStuData);
    card.show();
    clickRow(card.row(0));
    ASSERT_EQ(selected.count(), 1);
    // The id proves that the row carries the new student's data and not just a new label.
    EXPECT_EQ(selected.at(0).at(0).toJsonObject().value("id").toInt(), 2001);
    card.setStudents(students());
    ASSERT_EQ(card.list()->count(), 3);

    // The pick above closed the card, so it is shown again for the picture.
    card.show();
    EXPECT_TRUE(hasContent(saveScreenshot(&card, QStringLiteral("student-choice.png"))));
}

TEST(StudentSelectListWidget, MarkupInStudentNamesIsShownAsText)
{
    QJsonObject student = students().at(0).toObject();
    student["truthName"] = QStringLiteral("<h1>王</h1>");
    student["institutionName"] = QStringLiteral("<img src=\"file:///etc/hosts\">学校");
    StudentSelectListWidget card;
    card.setStudents(QJsonArray{student});
    // Looks over the labels of the whole card, so the institution's image tag is covered too,
    // though only the name is compared below.
    EXPECT_EQ(testsupport::labelsShowingMarkup(&card), QStringList());
    EXPECT_EQ(card.row(0)->studentNameLabel()->text(), QStringLiteral("<h1>王</h1>"));
    // Qt draws a tool tip as rich text when it looks like markup, so the text is compared as it
    // would be shown, not as it is stored.
    EXPECT_EQ(testsupport::shownToolTip(card.row(0)->studentNameLabel()->toolTip()), QStringLiteral("<h1>王</h1>"));
}

TEST(StudentSelectListWidget, PickingARowHandsOverTheStudentAndCloses)
{
    testsupport::TempDir tmp;
    StudentSelectListWidget card;
    card.setStudents(students());
    card.show();
    QSignalSpy selected(&card, &StudentSelectListWidget::selectedStuData);
    QSignalSpy photo(&card, &StudentSelectListWidget::profilePhoto);
    // Both signals write into one list, since separate spies can't show which came first.
    QList<int> order;
    QObject::connect(&card, &StudentSelectListWidget::profilePhoto, [&] { order << 1; });
    QObject::connect(&card, &StudentSelectListWidget::selectedStuData, [&] { order << 2; });

    // The base name equals the photo key of the first row; the folder plays no part in the match.
    const QString path = writePhoto(qstr(tmp.file("res/1001xiaoming.png")));
    card.updateStudentPhoto(QJsonObject{{"dest", path}});
    EXPECT_EQ(card.row(0)->photoPath(), path);
    EXPECT_EQ(card.row(0)->photo()->iconPath(), path);

    clickRow(card.row(0));
    ASSERT_EQ(selected.count(), 1);
    // The whole object comes back, including fields that no row displays, such as telphone.
    EXPECT_EQ(selected.at(0).at(0).toJsonObject(), students().at(0).toObject());
    ASSERT_EQ(photo.count(), 1);
    EXPECT_EQ(photo.at(0).at(0).toString(), path);
    // The photo path goes out before the student, so a receiver of the student already has the
    // photo.
    EXPECT_EQ(order, (QList<int>{1, 2}));
    EXPECT_FALSE(card.isVisible());

    // A row whose photo never arrived hands over an empty path.
    card.show();
    // The spies go on counting, so this second pick is found at index 1.
    clickRow(card.row(2));
    EXPECT_EQ(photo.at(1).at(0).toString(), QString());
    EXPECT_EQ(selected.at(1).at(0).toJsonObject().value("id").toInt(), 1003);
}

TEST(StudentSelectListWidget, TheCloseButtonAnswersNothing)
{
    StudentSelectListWidget card;
    card.setStudents(students());
    card.show();
    QSignalSpy selected(&card, &StudentSelectListWidget::selectedStuData);
    QSignalSpy photo(&card, &StudentSelectListWidget::profilePhoto);
    // Closing must stay distinct from picking: the card hides, but neither signal may go out, not
    // even with an empty student.
    card.closeButton()->click();
    EXPECT_FALSE(card.isVisible());
    EXPECT_EQ(selected.count(), 0);
    EXPECT_EQ(photo.count(), 0);
}

TEST(StudentSelectListWidget, PhotosFindTheirRowByBaseName)
{
    testsupport::TempDir tmp;
    StudentSelectListWidget card;
    // Before the rows exist a photo is lost.
    const QString early = writePhoto(qstr(tmp.file("res/1001xiaoming.png")));
    // The file does exist on disk, so the missing rows are the only reason why the photo is
    // dropped. It isn't kept for a later fill either, as the empty path below shows.
    card.updateStudentPhoto(QJsonObject{{"dest", early}});
    card.setStudents(students());
    EXPECT_TRUE(card.row(0)->photoPath().isEmpty());

    // The row is the index that must take the photo, or -1 when none may.
    struct Case
    {
        const char *file;
        bool exists;
        int row;
    };
    const Case cases[] = {
        {"res/9999nobody.png", true, -1},
        {"res/1001xiaoming.png", false, -1}, // the file is not there
        {"res/1002xiao_hong.png", true, 1},  // a dot in the name is written as "_"
    };
    for (const Case &c : cases) {
        // The early photo already wrote 1001xiaoming.png, so the missing file needs another path;
        // the added ".gone" gives one that was never written.
        const QString path = qstr(tmp.file(c.file)) + (c.exists ? QString() : QStringLiteral(".gone"));
        if (c.exists)
            writePhoto(path);
        card.updateStudentPhoto(QJsonObject{{"dest", path}});
        // Checks every row, not just the expected one: with -1 the path may appear nowhere, with 1
        // in the second row alone. Each case has its own path, so a photo left from an earlier
        // case can't match.
        for (int i = 0; i < card.list()->count(); ++i)
            EXPECT_EQ(card.row(i)->photoPath() == path, i == c.row) << c.file << " row " << i;
    }
    // The id given as a string joins in the same way: "1002" and "xiao.hong" become
    // "1002xiao_hong".
    EXPECT_EQ(StudentSelectListWidget::photoKeyOf(students().at(1).toObject()), QStringLiteral("1002xiao_hong"));
    // An object without "dest" must simply be survived; nothing is checked afterwards.
    card.updateStudentPhoto(QJsonObject());
}

TEST(StudentListItem, FeedbackAndEmptyTexts)
{
    StudentListItem item;
    EXPECT_EQ(item.objectName(), QStringLiteral("item"));
    EXPECT_EQ(item.size(), QSize(302, 72));
    item.setStudentName(QString());
    item.setStudentProfile(QString());
    EXPECT_TRUE(item.studentNameLabel()->text().isEmpty());

    QSignalSpy clicked(&item, &StudentListItem::studentData);
    // Press and release are sent apart so that the pressed look can be read in between.
    QTest::mousePress(&item, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(item.styleSheet(),
              QStringLiteral("StudentListItem#item{background:#ECECEC;border-radius:4px;border:1px solid #1ED278;}"));
    QTest::mouseRelease(&item, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(item.styleSheet(),
              QStringLiteral("StudentListItem#item{background:#F6F6F6;border-radius:4px;border:none;}"));
    // The whole press and release pair counts as one click, so the signal goes out once and not at
    // both steps.
    EXPECT_EQ(clicked.count(), 1);

    // A photo file that is not there changes nothing.
    item.setPhoto(QStringLiteral("/no/such/photo.png"));
    // The default picture stays, so a failed photo never leaves the row without an icon.
    EXPECT_EQ(item.photo()->iconPath(), QStringLiteral(":/images/defaultPhoto.png"));
}
