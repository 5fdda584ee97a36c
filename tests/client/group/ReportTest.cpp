// Reporting a classmate against the local school server: the report
// button's check-then-reasons chain, the dialog's reasons, its 100-character
// reason, its submit and how it ends.
#include "group/ReportWidget.h"
#include "group/SpeakControlReportWidget.h"

#include "widgets/AToastWidget.h"

#include <CardsTestSupport.h>
#include <LogCapture.h>
#include <QtTestHelpers.h>

#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// These paths carry no leading slash. The reply signal and the simulated routes use one, so
// waitForReply and the addRoute calls below put it in front.
const QString kCheck = QStringLiteral("tav/learning/studentWin/user/live/group/checkReportStudent");
const QString kTypes = QStringLiteral("tav/learning/studentWin/user/live/group/getReportType");
const QString kReport = QStringLiteral("tav/learning/studentWin/user/live/group/reportStudent");

// Keeps the application-wide handLogId property in step with each test. The speak-mode dot carries
// that value, so a test that compares the dot depends on this set-up.
class ReportTest : public cardstest::CardTest
{
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        qApp->setProperty("handLogId", QStringLiteral("handLogId-v"));
    }
    void TearDown() override
    {
        // An invalid QVariant removes the dynamic property, so the value does not leak into later
        // tests in the same process.
        qApp->setProperty("handLogId", QVariant());
        CardTest::TearDown();
    }

    // Waits for the reply to a request of path and returns it.
    static QJsonObject waitForReply(QSignalSpy &replies, const QString &path)
    {
        // Scans everything the spy has recorded on each pass, and the last match wins. An empty
        // object means that no such reply with content came in time. Clear the spy before using it
        // again, or an older reply to the same path ends the wait at once.
        QJsonObject found;
        testsupport::waitUntil([&] {
            for (const QList<QVariant> &args : replies)
                if (args.at(0).toString() == "/" + path)
                    found = args.at(1).toJsonObject();
            return !found.isEmpty();
        });
        return found;
    }

    // Builds a shown dialog for student 88 with two reasons: button 0 has type 1 and button 1 has
    // type 3, the numbers the tests below expect in the report. The room is its parent but the
    // unique_ptr deletes it first, which Qt allows because a dying child leaves its parent's list.
    std::unique_ptr<ReportWidget> dialog(bool speakMode)
    {
        auto d = std::make_unique<ReportWidget>(&room);
        d->setHttpOperator(server().httpOperator());
        d->updateCheckBtnText(
            testsupport::jsonObject(R"({"success":true,"data":[{"type":1,"message":"a"},{"type":3,"message":"b"}]})"));
        d->setReportStudentId(QStringLiteral("88"));
        d->setSpeakMode(speakMode);
        d->show();
        return d;
    }
};

TEST_F(ReportTest, ReportButtonChecksThenFetchesReasonsAndOpensTheDialog)
{
    SpeakControlReportWidget overlay(&room);
    overlay.setHttpOperator(server().httpOperator());
    QSignalSpy shown(&overlay, &SpeakControlReportWidget::signalShowReportWidget);
    QSignalSpy popups(&overlay, &SpeakControlReportWidget::popupReportWidget);
    QSignalSpy replies(server().operatorObject(), SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)));

    // Empty info: the overlay hides and nothing is sent.
    overlay.show();
    // The overlay has no student yet, so the click must not start a check. The single check body
    // counted further down also proves that this click sent none.
    QTest::mouseClick(overlay.reportButton(), Qt::LeftButton);
    EXPECT_FALSE(overlay.isVisible());
    EXPECT_FALSE(overlay.isCheckPending());

    overlay.setInfo(QJsonObject{{"qvzStudentId", 88}, {"studentName", "Tom"}});
    overlay.show();
    QTest::mouseClick(overlay.reportButton(), Qt::LeftButton);
    // One wait covers both requests, since the signal comes only after the check has passed and
    // the reasons have arrived.
    ASSERT_TRUE(testsupport::waitForSignal(shown, 10000));
    const QJsonObject info = shown.first().at(0).toJsonObject();
    EXPECT_EQ(info.value("qvzStudentId").toInt(), 88);
    EXPECT_EQ(info.value("studentName").toString(), QStringLiteral("Tom"));
    EXPECT_TRUE(info.value("speakMode").toBool());
    const QJsonObject reasons = info.value("reportInfo").toObject();
    EXPECT_TRUE(reasons.value("success").toBool());
    EXPECT_EQ(reasons.value("data").toArray().size(), 6);
    EXPECT_EQ(popups.count(), 1);

    const QJsonArray checks = server().bodies(kCheck);
    ASSERT_EQ(checks.size(), 1);
    // The whole body is compared, so an extra or missing field fails too. The student id went in
    // as the number 88 and must come out as the string "88".
    EXPECT_EQ(checks.at(0).toObject(), (QJsonObject{{"qvzStudentId", "qvzStudentId-v"},
                                                    {"courseId", "courseId-v"},
                                                    {"diyLessonId", "diyLessonId-v"},
                                                    {"lessonId", "lessonId-v"},
                                                    {"reportQvzStudentId", "88"}}));
    EXPECT_EQ(server().bodies(kTypes).size(), 1);

    // A reasons reply to somebody else's request opens nothing.
    replies.clear();
    // The same path is posted directly, without a click on the overlay. Waiting for its reply
    // before counting matters: otherwise the count would still be 1 simply because nothing had
    // arrived.
    server().httpOperator()->post(QJsonObject{{"Content-Type", "application/json"}}, {}, kTypes, QString());
    ASSERT_FALSE(waitForReply(replies, kTypes).isEmpty());
    EXPECT_EQ(shown.count(), 1);
}

TEST_F(ReportTest, ARefusedCheckShowsItsReasonOrEndsTheSession)
{
    // A null toast or kickOff means that the signal must not be sent at all. The third case has
    // neither a message nor an error code, so the refusal ends without a signal.
    struct Case
    {
        const char *reply;
        const char *toast;
        const char *kickOff;
    };
    const Case cases[] = {
        {R"({"success":false,"errorCode":"2001","failMsg":"不能举报同一位同学两次"})", "不能举报同一位同学两次",
         nullptr},
        {R"({"success":false,"errorCode":"1006"})", nullptr, "1006"},
        {R"({"success":false})", nullptr, nullptr},
    };
    for (const Case &c : cases) {
        // The counts of recorded requests below are per case, so each round starts from a reset
        // server.
        server().reset();
        server().reply(kCheck, testsupport::jsonObject(c.reply));
        SpeakControlReportWidget overlay(&room);
        overlay.setHttpOperator(server().httpOperator());
        overlay.setInfo(QJsonObject{{"qvzStudentId", "88"}});
        QSignalSpy toasts(&overlay, &SpeakControlReportWidget::signalShowToast);
        QSignalSpy kicks(&overlay, &SpeakControlReportWidget::signalUserKickOff);
        QSignalSpy shown(&overlay, &SpeakControlReportWidget::signalShowReportWidget);
        overlay.onReportBtnClicked();
        // The wait is for the end of the pending check and not for a signal, because the case with
        // neither toast nor kick-off sends none.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !overlay.isCheckPending(); })) << c.reply;
        EXPECT_EQ(toasts.count(), c.toast ? 1 : 0) << c.reply;
        // The count is tested again because EXPECT_EQ does not stop the test, and first() on an
        // empty spy would crash it.
        if (c.toast && toasts.count()) {
            EXPECT_EQ(toasts.first().at(0).toString(), QString::fromUtf8(c.toast));
        }
        EXPECT_EQ(kicks.count(), c.kickOff ? 1 : 0) << c.reply;
        if (c.kickOff && kicks.count()) {
            EXPECT_EQ(kicks.first().at(0).toString(), QLatin1String(c.kickOff));
        }
        EXPECT_EQ(shown.count(), 0);
        // A refused check must end the chain before the reasons are asked for.
        EXPECT_EQ(server().bodies(kTypes).size(), 0) << c.reply;
    }
}

TEST_F(ReportTest, ReasonButtonsFollowTheReply)
{
    struct Case
    {
        const char *name;
        const char *reply;
        QStringList shown;
        QList<int> types;
    };
    // Types follow the order of the reply and not their numeric order. A list of seven, one more
    // than the six reasons the server gives in the first test, shows no button at all instead of
    // being cut. In the odd list three of the four entries get a button: the string "4" counts as
    // type 4, no button carries a 7, and entries without a message show a built-in text.
    const Case cases[] = {
        {"four entries",
         R"({"data":[{"type":2,"message":"r1"},{"type":1,"message":"r2"},
                                     {"type":6,"message":"r3"},{"type":5,"message":"r4"}]})",
         {"r1", "r2", "r3", "r4"},
         {2, 1, 6, 5}},
        {"seven entries",
         R"({"data":[{"type":1},{"type":2},{"type":3},{"type":4},{"type":5},{"type":6},
                                      {"type":1}]})",
         {},
         {}},
        {"no array", R"({"data":{"type":1,"message":"x"}})", {}, {}},
        {"odd entries",
         R"({"data":[{"type":0,"message":"zero"},7,{"type":7},{"type":"4"}]})",
         {"zero", "语音不文明", "语音环境音嘈杂"},
         {0, 0, 4}},
    };
    for (const Case &c : cases) {
        ReportWidget d(&room);
        // A child reports itself visible only while its parents are shown, so the dialog is shown
        // before the buttons are examined.
        d.show();
        d.updateCheckBtnText(testsupport::jsonObject(c.reply));
        QStringList shown;
        QList<int> types;
        // The loop goes through every button and keeps the visible ones, so the comparison covers
        // how many are shown as well as their order, text and type.
        for (QPushButton *b : d.reasonButtons()) {
            if (b->isVisible()) {
                shown << b->text();
                types << b->property("type").toInt();
            }
        }
        EXPECT_EQ(shown, c.shown) << c.name;
        EXPECT_EQ(types, c.types) << c.name;
    }
}

TEST_F(ReportTest, SubmitFollowsTheLastClickedReason)
{
    // Follows three values that can differ: a button's checked state, the picture drawn on it, and
    // the type that would be sent. The types 2, 5 and 0 differ from the button positions, so
    // mixing up the two would show.
    ReportWidget d(&room);
    d.show();
    d.updateCheckBtnText(testsupport::jsonObject(R"({"data":[{"type":2,"message":"A"},{"type":5,"message":"B"},
                                                            {"type":0,"message":"C"}]})"));
    QPushButton *a = d.reasonButtons().at(0);
    QPushButton *b = d.reasonButtons().at(1);
    QPushButton *c = d.reasonButtons().at(2);
    EXPECT_FALSE(d.submitButton()->isEnabled());

    QTest::mouseClick(a, Qt::LeftButton);
    EXPECT_EQ(d.reportType(), 2);
    EXPECT_TRUE(d.submitButton()->isEnabled());
    EXPECT_EQ(a->iconSize(), QSize(16, 16));
    QTest::mouseClick(a, Qt::LeftButton); // unchecks it
    EXPECT_FALSE(a->isChecked());
    // Unchecking keeps the old type 2, so reportType alone does not tell whether a reason is
    // chosen; the disabled submit button does.
    EXPECT_EQ(d.reportType(), 2);
    EXPECT_FALSE(d.submitButton()->isEnabled());
    EXPECT_TRUE(d.submitButton()->styleSheet().contains("submitDisabled"));

    QTest::mouseClick(a, Qt::LeftButton);
    QTest::mouseClick(b, Qt::LeftButton);
    // Picking another reason does not uncheck the first one, so isChecked may hold for several
    // buttons. The current choice has to be read from reportType.
    EXPECT_TRUE(a->isChecked()); // left checked but drawn unchecked
    EXPECT_EQ(a->iconSize(), QSize(18, 18));
    // QIcon has no comparison operator, so the rendered pixels are compared, each at the icon size
    // of its state: 18 for unchecked and 16 for checked.
    EXPECT_EQ(a->icon().pixmap(18).toImage(), QIcon(":/images/radioUnchecked.png").pixmap(18).toImage());
    EXPECT_EQ(b->icon().pixmap(16).toImage(), QIcon(":/images/radioChecked.png").pixmap(16).toImage());
    EXPECT_EQ(d.reportType(), 5);
    EXPECT_TRUE(d.submitButton()->isEnabled());
    EXPECT_TRUE(d.submitButton()->styleSheet().contains("submitEnabled"));

    QTest::mouseClick(c, Qt::LeftButton); // an invalid type is still shown and picked, as 0
    EXPECT_EQ(d.reportType(), 0);
}

TEST_F(ReportTest, PastedReasonKeepsItsFirstHundredCharacters)
{
    ReportWidget d(&room);
    d.resize(800, 600);
    d.show();
    QString pasted;
    // The text runs through the alphabet over and over, so each character shows its place and a
    // cut at the wrong end would be noticed. Of the 150 characters the first 100 must stay.
    for (int i = 0; i < 150; ++i)
        pasted += QChar(u'a' + i % 26);
    d.textEdit()->insertPlainText(pasted);
    EXPECT_EQ(d.textEdit()->toPlainText(), pasted.left(100));
    EXPECT_EQ(d.counter()->text(), QStringLiteral("100/100"));
    AToastWidget *toast = AToastWidget::instance();
    // The toast is one shared instance, so the test also checks that it now belongs to this
    // dialog.
    EXPECT_EQ(toast->parentWidget(), &d);
    EXPECT_TRUE(toast->isVisible());
    EXPECT_EQ(toast->displayedText(), QStringLiteral("不可超过100个字符哦"));

    // Typing at the start of a full box drops the end, wherever the cursor is.
    QTextCursor start = d.textEdit()->textCursor();
    start.setPosition(0);
    d.textEdit()->setTextCursor(start);
    QTest::keyClicks(d.textEdit(), QStringLiteral("XY"));
    // Each key makes 101 characters and pushes the last one out. After X and Y the box holds those
    // two and the first 98 of the old text, 100 in all.
    EXPECT_EQ(d.textEdit()->toPlainText(), QStringLiteral("XY") + pasted.left(98));
    // Replacing the text from code must update the counter as typing does: one Chinese character
    // counts as 1.
    d.textEdit()->setPlainText(QStringLiteral("短"));
    EXPECT_EQ(d.counter()->text(), QStringLiteral("1/100"));
}

TEST_F(ReportTest, SubmitPostsTheReportSendsTheDotAndClosesOnTheAnswer)
{
    struct Case
    {
        const char *reply;
        QStringList toasts;
        const char *kickOff;
    };
    // Success shows a fixed text and a refusal shows the server's own. An error code of 1003 ends
    // the session without a toast, and an empty failMsg gives no toast at all. The dialog closes
    // in all four cases.
    const Case cases[] = {
        {R"({"success":true,"code":"SUCCESS","data":true})", {"举报成功"}, nullptr},
        {R"({"success":false,"failMsg":"今天已经举报过了"})", {"今天已经举报过了"}, nullptr},
        {R"({"success":false,"errorCode":"1003"})", {}, "1003"},
        {R"({"success":false,"failMsg":""})", {}, nullptr},
    };
    // Each reply is tried in both modes, because the mode changes the dot's id and fields while
    // the posted report stays the same.
    for (bool speakMode : {true, false}) {
        for (const Case &c : cases) {
            server().reset();
            server().reply(kReport, testsupport::jsonObject(c.reply));
            auto d = dialog(speakMode);
            QSignalSpy dots(d.get(), &ReportWidget::sigAddDot);
            QSignalSpy toasts(d.get(), &ReportWidget::signalShowToast);
            QSignalSpy kicks(d.get(), &ReportWidget::signalUserKickOff);
            testsupport::LogCapture log;
            // Button 1 carries type 3, which must come back in both the report and the dot. A
            // reason has to be clicked first, since submit stays disabled until then.
            QTest::mouseClick(d->reasonButtons().at(1), Qt::LeftButton);
            d->textEdit()->setPlainText(QStringLiteral("背景里一直有噪音"));
            QTest::mouseClick(d->submitButton(), Qt::LeftButton);
            // The timer must run from the click on, so that a report without an answer still
            // closes the dialog after ten seconds. It must be stopped again once the answer has
            // closed it.
            EXPECT_TRUE(d->reportTimer().isActive());
            EXPECT_EQ(d->reportTimer().interval(), 10000);
            ASSERT_TRUE(testsupport::waitUntil([&] { return !d->isVisible(); })) << c.reply;
            EXPECT_FALSE(d->reportTimer().isActive());

            QStringList shown;
            for (const QList<QVariant> &args : toasts)
                shown << args.at(0).toString();
            EXPECT_EQ(shown, c.toasts) << c.reply;
            EXPECT_EQ(kicks.count(), c.kickOff ? 1 : 0) << c.reply;

            const QJsonArray bodies = server().bodies(kReport);
            ASSERT_EQ(bodies.size(), 1);
            EXPECT_EQ(bodies.at(0).toObject(), (QJsonObject{{"assistantId", "tutorId-v"},
                                                            {"qvzStudentId", "qvzStudentId-v"},
                                                            {"courseId", "courseId-v"},
                                                            {"diyLessonId", "diyLessonId-v"},
                                                            {"lessonId", "lessonId-v"},
                                                            {"classId", "classId-v"},
                                                            {"reportQvzStudentId", "88"},
                                                            {"reportType", 3},
                                                            {"reportReason", QStringLiteral("背景里一直有噪音")}}));
            // One submit gives one dot whatever the server answers, so the refused cases expect it
            // too.
            ASSERT_EQ(dots.count(), 1);
            EXPECT_EQ(dots.first().at(0).toString(),
                      speakMode ? QStringLiteral("KWOZXJSDZXZB_103") : QStringLiteral("KWOZXJSDZXZB_91"));
            QJsonObject dot{{"courseId", "courseId-v"}, {"diyLessonId", "diyLessonId-v"}, {"reportType", 3}};
            // The speak-mode dot names the hand-raising log and the reporting student, while the
            // other carries ryid instead. Both share the course, the lesson and the reason type.
            if (speakMode) {
                dot.insert("handLogId", "handLogId-v");
                dot.insert("qvzStudentId", "qvzStudentId-v");
            } else {
                dot.insert("ryid", "ryId-v");
            }
            // The dot's argument is JSON text. It is parsed before the comparison, so the order of
            // its keys does not matter.
            EXPECT_EQ(testsupport::jsonObject(dots.first().at(1).toString().toStdString()), dot);
            // What the student typed stays out of the dialog's own log line
            // and the network library's.
            const QStringList lines = log.linesWith(QStringLiteral("ReportWidget::httpReort"));
            ASSERT_EQ(lines.size(), 1);
            EXPECT_TRUE(lines.first().contains(QStringLiteral("\"reportReason\":\"***\"")))
                << lines.first().toStdString();
            for (const QString &line : log.linesWith(QStringLiteral("reportStudent")))
                EXPECT_FALSE(line.contains(QStringLiteral("噪音"))) << line.toStdString();
        }
    }
}

TEST_F(ReportTest, OnlyTheReportsOwnTransportErrorClosesTheDialog)
{
    auto d = dialog(true);
    QSignalSpy toasts(d.get(), &ReportWidget::signalShowToast);
    QSignalSpy errors(server().operatorObject(), SIGNAL(sglHttpRequestError(QString, int, QString)));
    d->textEdit()->setPlainText(QStringLiteral("理由"));

    // Another request of the program fails: the dialog stays with its text.
    server().sim().addRoute(R"({"method":"POST","path":"/tav/other","status":500,"json":{}})");
    // Sent through the same operator as the dialog's own requests, so the dialog has to tell by
    // the path whether an error is its own.
    server().httpOperator()->post(QJsonObject{{"Content-Type", "application/json"}}, {}, "tav/other", QString());
    ASSERT_TRUE(testsupport::waitForSignal(errors, 10000));
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->textEdit()->toPlainText(), QStringLiteral("理由"));

    // The same kind of failure now hits the report's own path. The dialog must close and stop its
    // timer, but show no toast.
    server().sim().addRoute(R"({"method":"POST","path":"/)" + kReport.toStdString()
                            + R"(","status":502,"json":{"success":false}})");
    QTest::mouseClick(d->reasonButtons().at(0), Qt::LeftButton);
    QTest::mouseClick(d->submitButton(), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !d->isVisible(); }));
    EXPECT_FALSE(d->reportTimer().isActive());
    EXPECT_EQ(toasts.count(), 0);
}

TEST_F(ReportTest, TimeOutClosesSilentlyAndALateAnswerOrADeletedDialogIsHarmless)
{
    // The delay of 400 ms leaves time to click twice and fire the time-out by hand while both
    // answers are still on their way.
    server().sim().addRoute(R"({"method":"POST","path":"/)" + kReport.toStdString()
                            + R"(","delayMs":400,"json":{"success":true}})");
    auto d = dialog(false);
    QSignalSpy toasts(d.get(), &ReportWidget::signalShowToast);
    QSignalSpy dots(d.get(), &ReportWidget::sigAddDot);
    QSignalSpy replies(server().operatorObject(), SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)));
    QTest::mouseClick(d->reasonButtons().at(0), Qt::LeftButton);
    QTest::mouseClick(d->submitButton(), Qt::LeftButton);
    QTest::mouseClick(d->submitButton(), Qt::LeftButton); // every click sends one report
    // Counted right after the clicks, before an answer can have come: the dot belongs to sending
    // and does not wait for the result.
    EXPECT_EQ(dots.count(), 2);
    // Firing the signal by name spares the test the ten-second wait. It does not stop a running
    // timer by itself, so the inactive timer checked below shows that the dialog stopped it.
    ASSERT_TRUE(QMetaObject::invokeMethod(const_cast<QTimer *>(&d->reportTimer()), "timeout"));
    EXPECT_FALSE(d->isVisible());
    EXPECT_FALSE(d->reportTimer().isActive());
    ASSERT_TRUE(testsupport::waitUntil([&] { return server().bodies(kReport).size() == 2; }));
    // The late answers still say how it went.
    ASSERT_TRUE(testsupport::waitUntil([&] { return toasts.count() == 2; }));

    // A dialog deleted while its report is on the way.
    replies.clear();
    // The delayed route is still in force, so the dialog is gone before its answer arrives. The
    // spy was cleared because the two earlier replies have the same path and would end the wait
    // too soon.
    auto gone = dialog(true);
    QTest::mouseClick(gone->reasonButtons().at(0), Qt::LeftButton);
    QTest::mouseClick(gone->submitButton(), Qt::LeftButton);
    gone.reset();
    // Waiting until the reply has been delivered is the point here: the test passes if handling it
    // without the dialog does not crash.
    ASSERT_FALSE(waitForReply(replies, kReport).isEmpty());
}

} // namespace
