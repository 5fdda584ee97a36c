// The course recommendation card against the local school server: the
// request, the poster fetched from the server's files, folding, the toasts
// and the dots.
#include "interactions/ACourseRecommendWidget.h"

#include "interactions/ACourseRecommendController.h"
#include "CardsTestSupport.h"
#include "QtTestHelpers.h"
#include "TempDir.h"

#include <trellis/AImageButton.h>
#include <kwonetwork/IKWOResOperator.h>
#include <kwonetwork/KWONetworkCenter.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using cardstest::CardsServer;
using testsupport::waitUntil;

namespace {

// Written without a leading "/": bodies() and reply() put it in front themselves.
const QString kRecommendPath = QStringLiteral("tav/learning/studentWin/recommend/list");

// Gives each test its own card in the shown room and its own empty "resDir" folder, so poster
// files left by one test cannot be found by the next.
class ACourseRecommendWidgetTest : public cardstest::CardTest
{
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        // Has to come before the request: the tests look for the kept poster in this folder, and
        // it is deleted with the fixture.
        QDir::setSearchPaths("resDir", {testsupport::qstr(resDir.path())});
        card = std::make_unique<ACourseRecommendWidget>(&room);
        card->controller()->setHttpOperator(server().httpOperator());
        // The room is 700 high, so the card's lower edge stands 60 above the room's: with a height
        // of 280 the top is at 360.
        card->move(20, 700 - card->height() - 60);
    }
    void TearDown() override
    {
        // The card goes while its search path and the session properties still stand; the base
        // class clears the properties afterwards.
        card.reset();
        QDir::setSearchPaths("resDir", {});
        CardTest::TearDown();
    }

    static QString indented(const QString &studentId)
    {
        // The dot's text is compared as a string, so the four spaces and the line break at the end
        // count as well as the value.
        return QString("{\n    \"qvzStudentId\": \"%1\"\n}\n").arg(studentId);
    }

    testsupport::TempDir resDir;
    std::unique_ptr<ACourseRecommendWidget> card;
};

} // namespace

TEST_F(ACourseRecommendWidgetTest, TheRecommendationArrivesWithItsPosterFromTheServer)
{
    // Made before the request, so that the dot sent on the arrival is counted.
    QSignalSpy dots(card.get(), &ACourseRecommendWidget::sigAddDot);
    EXPECT_FALSE(card->isVisible());
    card->getRecommendList();
    // The call returns before the reply is in; the card turning visible marks that the reply was
    // handled.
    ASSERT_TRUE(waitUntil([this] { return card->isVisible(); }));
    const QJsonArray posted = server().bodies(kRecommendPath);
    ASSERT_EQ(posted.size(), 1);
    // Whole objects are compared, so a field too many fails as well as a missing one. The values
    // are the session properties, each its own name with "-v" added.
    EXPECT_EQ(posted.at(0).toObject(), QJsonObject({{"courseId", "courseId-v"},
                                                    {"lessonId", "lessonId-v"},
                                                    {"diyLessonId", "diyLessonId-v"},
                                                    {"roomId", "roomId-v"}}));
    ASSERT_EQ(dots.size(), 1);
    EXPECT_EQ(dots.at(0).at(0).toString(), QString("KWOZXJSDZXZB_155"));
    EXPECT_EQ(dots.at(0).at(1).toString(), indented("qvzStudentId-v"));
    EXPECT_EQ(card->priceLabel()->text(), QString("99"));

    // The poster is kept under its whole address, hashed.
    ASSERT_TRUE(waitUntil([this] { return !card->posterLabel()->pixmap(Qt::ReturnByValue).isNull(); }))
        << "the poster was not shown";
    // The folder started empty, so exactly one match means the poster was stored once and under no
    // second name.
    const QStringList kept = QDir(testsupport::qstr(resDir.path())).entryList({"poster-*.png"}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(QRegularExpression("^poster-[0-9a-f]{40}\\.png$").match(kept.first()).hasMatch())
        << kept.first().toStdString();
    // The expected 240 x 180 is a 4:3 picture; a poster stretched or cut to another shape would
    // miss one of the two sizes.
    const QPixmap poster = card->posterLabel()->pixmap(Qt::ReturnByValue);
    EXPECT_EQ(poster.width(), 240) << "scaled to the label keeping its shape";
    EXPECT_EQ(poster.height(), 180);
}

// A poster of another address that ends in the same file name is not the
// new recommendation's poster.
TEST_F(ACourseRecommendWidgetTest, AnEarlierPosterOfTheSameFileNameIsNotTaken)
{
    // Square on purpose: scaling that keeps the shape can never make it 240 x 180, so the size
    // alone tells which poster was shown.
    QImage stale(10, 10, QImage::Format_ARGB32);
    stale.fill(Qt::red);
    // Two names are planted: one with a second dot, and what remains of it when only the part
    // before the first dot and the suffix are kept. A lookup by either would find a stale file.
    for (const char *name : {"course.summer.png", "course.png"})
        ASSERT_TRUE(stale.save(QDir(testsupport::qstr(resDir.path())).filePath(name)));
    card->getRecommendList();
    ASSERT_TRUE(waitUntil([this] { return !card->posterLabel()->pixmap(Qt::ReturnByValue).isNull(); }));
    const QPixmap poster = card->posterLabel()->pixmap(Qt::ReturnByValue);
    EXPECT_EQ(poster.size(), QSize(240, 180)) << "the stale square poster was shown";
}

TEST_F(ACourseRecommendWidgetTest, APosterOfAnEarlierRecommendationIsNotShown)
{
    // Both calls below pass this same readable picture, so only the recommendation handed over
    // with it decides whether it is shown.
    const QString file = QDir(testsupport::qstr(resDir.path())).filePath("old.png");
    QImage(300, 200, QImage::Format_ARGB32).save(file);
    const QVariantMap earlier{{"price", "10"}, {"posterUrl", "http://127.0.0.1:1/old.png"}};
    const QVariantMap latest{{"price", "20"}, {"posterUrl", "http://127.0.0.1:1/new.png"}};
    card->setRecommendData(latest);
    // The data differs from what the card holds now, as when a slow download ends after a newer
    // recommendation has come.
    card->slotImageReady(file, earlier);
    EXPECT_TRUE(card->posterLabel()->pixmap(Qt::ReturnByValue).isNull());
    card->slotImageReady(file, latest);
    EXPECT_FALSE(card->posterLabel()->pixmap(Qt::ReturnByValue).isNull());
    // A file that is no picture leaves the placeholder.
    card->posterLabel()->clear();
    // The label was just cleared, so a picture found below could only come from this call and not
    // from the one before.
    const std::string broken = resDir.write("broken.png", "not a picture");
    card->slotImageReady(testsupport::qstr(broken), latest);
    EXPECT_TRUE(card->posterLabel()->pixmap(Qt::ReturnByValue).isNull());
}

TEST_F(ACourseRecommendWidgetTest, FoldingAndUnfoldingReturnsExactly)
{
    // The reply has a price but no poster address, so the test depends on no download and the card
    // must still show.
    server().reply(kRecommendPath, {{"success", true}, {"data", QJsonObject{{"price", "10"}}}});
    QSignalSpy dots(card.get(), &ACourseRecommendWidget::sigAddDot);
    card->getRecommendList();
    ASSERT_TRUE(waitUntil([this] { return card->isVisible(); }));
    EXPECT_EQ(card->priceLabel()->text(), QString("10"));
    const QRect first = card->geometry();
    EXPECT_EQ(first.size(), QSize(266, 280));
    card->foldButton()->click();
    EXPECT_EQ(card->size(), QSize(168, 50));
    // The folded card is 280 - 50 = 230 lower, which keeps its lower edge and its left edge where
    // they were.
    EXPECT_EQ(card->pos(), first.topLeft() + QPoint(0, 230));
    EXPECT_FALSE(card->body()->isVisible());
    card->foldButton()->click();
    // Position and size are compared together: a fold and unfold that lost even one pixel would
    // let the card creep with each click.
    EXPECT_EQ(card->geometry(), first);
    EXPECT_TRUE(card->body()->isVisible());
    QStringList ids;
    // The spy has run since before the request, so the list holds the dots in order: arrival,
    // folding, unfolding. Each carries the same student id.
    for (const auto &dot : dots) {
        ids << dot.at(0).toString();
        EXPECT_EQ(dot.at(1).toString(), indented("qvzStudentId-v"));
    }
    EXPECT_EQ(ids, QStringList({"KWOZXJSDZXZB_155", "KWOZXJSDZXZB_158", "KWOZXJSDZXZB_159"}));
}

TEST_F(ACourseRecommendWidgetTest, PosterAndEnterOnlySendTheStudentToThePhone)
{
    // Shown directly without a request, so no arrival dot mixes with the two that the clicks send.
    card->show();
    QSignalSpy toasts(card.get(), &ACourseRecommendWidget::sigToastTip);
    QSignalSpy dots(card.get(), &ACourseRecommendWidget::sigAddDot);
    // The poster is a label without a click() of its own, so a real press and release is sent to
    // it.
    QTest::mouseClick(card->posterLabel(), Qt::LeftButton);
    card->enterButton()->click();
    const QString text = "电脑、pad暂不支持购课，请用手机打开“青禾”观看直播或回放购买哦~";
    ASSERT_EQ(toasts.size(), 2);
    EXPECT_EQ(toasts.at(0).at(0).toString(), text);
    EXPECT_EQ(toasts.at(1).at(0).toString(), text);
    ASSERT_EQ(dots.size(), 2);
    // The order follows the clicks: the poster's dot first, then the button's.
    EXPECT_EQ(dots.at(0).at(0).toString(), QString("KWOZXJSDZXZB_157"));
    EXPECT_EQ(dots.at(1).at(0).toString(), QString("KWOZXJSDZXZB_156"));
}

TEST_F(ACourseRecommendWidgetTest, DeletingTheCardWhileItsRequestAndPosterAreUnderWayEndsCleanly)
{
    // Listens on the shared operator rather than on the card, so it still hears the reply after
    // the card is gone.
    QSignalSpy replies(server().operatorObject(), SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)));
    card->getRecommendList();
    // No events were processed since the request, so the card is deleted with its reply still to
    // be handled.
    card.reset();
    ASSERT_TRUE(testsupport::waitForSignal(replies, 10000));
    // A new card fetches again; deleted while its poster downloads.
    card = std::make_unique<ACourseRecommendWidget>(&room);
    card->controller()->setHttpOperator(server().httpOperator());
    card->getRecommendList();
    // Made before the wait below starts processing events, because the download may finish during
    // that wait.
    QSignalSpy downloads(KWONetworkCenter::getInstance()->getIKWOResOperator()->getObject(),
                         SIGNAL(signalDownloadFinished(bool, QJsonObject)));
    ASSERT_TRUE(waitUntil([this] { return card->isVisible(); }));
    card.reset();
    // The poster may already have arrived while the card was showing.
    ASSERT_TRUE(waitUntil([&] { return !downloads.isEmpty(); }));
    // The first argument is the success flag: the download itself still ends well although the
    // card that asked for it was deleted.
    EXPECT_TRUE(downloads.at(0).at(0).toBool());
}
