// The main window among the readers of school answers (the table of
// tests/client/interactions/cards, with the same outcomes): a course page's
// materials against every outcome of the page's own request, another
// request's answer and failure on the path while its own is under way, and
// its own answer after the page was left.
#include "MainWindowFixture.h"

#include "course/LearningFilesItem.h"
#include "course/LearningFilesWidget.h"
#include "course/LessonWidget.h"
#include "widgets/AListWidget.h"

#include <QtTestHelpers.h>
#include <SchoolAnswerPlay.h>

#include <QMessageBox>
#include <QSignalSpy>
#include <QStringList>

using testsupport::Outcome;
using testsupport::ReaderRun;
using testsupport::waitUntil;

namespace {

const QString kMaterialsPath = QStringLiteral("/tav/learning/studentWin/material/learningMaterial");

// The materials answer with one course-level file.
QJsonObject materialsAnswer(const char *fileName)
{
    const QJsonObject file{{"id", 12},        {"fileName", fileName},
                           {"fileType", 7},   {"materialSize", "0.01"},
                           {"format", "txt"}, {"shortUrl", "http://127.0.0.1:1/files/notes.txt"}};
    return QJsonObject{{"success", true},
                       {"code", 0},
                       {"data", QJsonObject{{"materials", QJsonArray{file}}, {"lessonMaterials", QJsonArray()}}}};
}

// What the student sees: the course page's files, and the box of a failed
// request, which is then put away without ending the program.
QString pageSeen(MainWindow &window)
{
    QStringList names;
    AListWidget *files = window.lessonWidget()->filesWidget()->courseList();
    for (int i = 0; i < files->count(); ++i)
        if (auto *item = qobject_cast<LearningFilesItem *>(files->getWidget(i)))
            names << item->file().value("fileName").toString();
    QString box;
    if (auto *shown = qobject_cast<QMessageBox *>(window.currentMessageBox()); shown && shown->isVisible()) {
        box = shown->windowTitle();
        shown->done(QMessageBox::Cancel);
    }
    return QString("files '%1', box '%2'").arg(names.join(','), box);
}

TEST_F(MainWindowTest, HearsEveryOutcomeOfItsOwnRequestsAndNothingOfAnother)
{
    // The demo's course page lists its handout until the page's own
    // materials come.
    const testsupport::SeenAfter seen{
        "files '新讲义', box ''",
        "files '课程讲义,第1讲 第1课 分数与小数', box '接口错误'",
        "files '课程讲义,第1讲 第1课 分数与小数', box ''",
        "files '课程讲义,第1讲 第1课 分数与小数', box ''",
        {// An empty answer, and one that is no JSON, is no failed request
         // that the window shows: the page stays as it was.
         {Outcome::OwnEmptyAnswer, "files '课程讲义,第1讲 第1课 分数与小数', box ''"},
         {Outcome::OwnWrongShape, "files '课程讲义,第1讲 第1课 分数与小数', box ''"},
         // Every failed request outside a room shows the box, whichever
         // sent it; the page's own request is still under way.
         {Outcome::OtherFailure, "files '课程讲义,第1讲 第1课 分数与小数', box '接口错误'"}}};
    for (Outcome outcome : testsupport::kAllOutcomes) {
        SCOPED_TRACE(testsupport::outcomeName(outcome));
        ASSERT_TRUE(sim->resetRoutes());
        // A window of its own, with its own operator.
        closeWindow();
        openWindow();
        testsupport::SchoolAnswerPlay rows(*sim, center->http);
        const QString shown = rows.play(
            {kMaterialsPath, materialsAnswer("新讲义")}, outcome,
            [this] {
                loginAndPick(0);
                // The course page with the materials it asks on its way; a
                // course list that the pick left to ask after the page's
                // first request brings the home page back, and the page is
                // opened again.
                for (int tries = 0; tries < 3 && window->mainStack()->currentIndex() != 1; ++tries) {
                    QSignalSpy answers(center->http.getObject(),
                                       SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)));
                    window->slotCourseSelected(QStringLiteral("9001"));
                    EXPECT_TRUE(waitUntil([&] {
                        for (const QList<QVariant> &answer : answers)
                            if (answer.at(0).toString() == kMaterialsPath)
                                return window->isRequestIdle();
                        return false;
                    }));
                    testsupport::processEventsFor(100);
                    EXPECT_TRUE(waitUntil([&] { return window->isRequestIdle(); }));
                }
                EXPECT_EQ(window->mainStack()->currentIndex(), 1);
                return ReaderRun{[this] { window->getLearningMaterial(QStringLiteral("9001")); },
                                 [this] { return pageSeen(*window); }, [this] { window->slotReturn(); }};
            },
            [this] { return pageSeen(*window); });
        EXPECT_EQ(shown.toStdString(), seen.of(outcome).toStdString());
    }
}

} // namespace
