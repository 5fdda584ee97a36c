// The consent dialog: texts, links, answers and their dots.
#include "CourseTestSupport.h"

#include "course/PromptDialog.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "QtTestHelpers.h"
#include "WidgetLegibility.h"

using namespace coursetest;

namespace {

// Puts the consent dialog through its whole life: built from a prompt object and a second JSON
// object, shown, answered and gone. Each test reads the dialog through its label and button
// accessors and records its two signals with spies, which can still be read after the dialog has
// deleted itself. Tests that let the dialog close itself create it on the heap and watch it with a
// QPointer; those that only look at it keep it on the stack with delete-on-close switched off. The
// answers also read application properties, shared by all tests in the process, so tests set or
// clear them around use.
QJsonObject prompt()
{
    return QJsonObject{
        {"title", QStringLiteral("温馨提示")},
        {"content", QStringLiteral("上课前请阅读并同意《用户协议》和《隐私政策》，我们将保护你的个人信息。")},
        {"keywordUser", QStringLiteral("《用户协议》")},
        {"keywordPrivacy", QStringLiteral("《隐私政策》")}};
}

// The dialog deletes itself later; deferred deletes run outside a nested
// event loop only when asked for.
bool closedAndDeleted(const QPointer<PromptDialog> &guard)
{
    // Polls for up to 5 seconds. The QPointer turns null when the dialog is destroyed, so a dialog
    // that was merely hidden does not pass.
    return testsupport::waitUntil(
        [&] {
            // The null receiver covers every object with a pending deferred delete, not only the
            // watched dialog.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return guard.isNull();
        },
        5000);
}

// Setting an invalid QVariant removes a dynamic property, so the names are truly unset afterwards
// rather than left with empty values.
void clearContext()
{
    for (const char *name : {"courseId", "diyLessonId", "ryId"})
        qApp->setProperty(name, QVariant());
}

} // namespace

TEST(PromptDialog, ShowsThePromptTexts)
{
    // On the heap because the dialog deletes itself on close; on the stack it would be destroyed a
    // second time at the end of the scope.
    auto *dialog = new PromptDialog(prompt(), QJsonObject{{"lessonId", 1}});
    QPointer<PromptDialog> guard(dialog);
    EXPECT_EQ(dialog->size(), QSize(570, 334));
    EXPECT_EQ(dialog->objectName(), QStringLiteral("prompt"));
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(dialog->titleLabel()->text(), QStringLiteral("温馨提示"));
    EXPECT_EQ(dialog->userAgreementLink()->text(), QStringLiteral("《用户协议》"));
    EXPECT_EQ(dialog->privacyLink()->text(), QStringLiteral("《隐私政策》"));
    EXPECT_EQ(dialog->agreeButton()->text(), QStringLiteral("同意"));
    EXPECT_EQ(dialog->disagreeButton()->text(), QStringLiteral("不同意"));
    // The button ends one pixel inside the dialog on both sides: 285 + 284 = 569 of 570 across,
    // 265 + 68 = 333 of 334 down.
    EXPECT_EQ(dialog->agreeButton()->geometry(), QRect(285, 265, 284, 68));
    dialog->show();
    EXPECT_TRUE(hasContent(saveScreenshot(dialog, QStringLiteral("consent-dialog.png"))));

    // Escape answers nothing.
    QSignalSpy result(dialog, &PromptDialog::signalResult);
    QSignalSpy dots(dialog, &PromptDialog::sigAddDot);
    QTest::keyClick(dialog, Qt::Key_Escape);
    // From here on the dialog pointer dangles; only the guard and the spies may be used.
    EXPECT_TRUE(closedAndDeleted(guard));
    EXPECT_EQ(result.count(), 0);
    EXPECT_EQ(dots.count(), 0);
}

// Any title shows whole: a short one in the large type, a longer one in a
// smaller type, the longest on two lines; none is cut and none runs into
// the text below.
TEST(PromptDialog, AnyTitleShowsWhole)
{
    const QString titles[] = {
        QStringLiteral("温馨提示"), QStringLiteral("用户协议与隐私政策"),
        QStringLiteral("用户协议与隐私政策及儿童个人信息保护规则的更新说明"),
        QStringLiteral("关于用户协议、隐私政策、儿童个人信息保护规则以及第三方信息共享清单的重要更新提示"),
        QStringLiteral("Privacy notice")};
    for (const QString &title : titles) {
        SCOPED_TRACE(title.toStdString());
        QJsonObject texts = prompt();
        texts.insert("title", title);
        PromptDialog dialog(texts, QJsonObject{{"lessonId", 1}});
        // This dialog lives on the stack, so a close must not delete it.
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        dialog.show();
        QApplication::processEvents();
        // The title's own faults (cut, overlapped, faint).
        const QStringList faults = testsupport::legibilityFaults(&dialog, dialog.grab().toImage())
                                       .filter(QStringLiteral("\"%1\"").arg(title.left(40)));
        // The filter looks for the quoted title, at most its first 40 characters. The longest
        // title here has exactly 40, so none is shortened, and faults of other widgets don't count
        // in this test.
        EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        // Compares the labels' rectangles, not their painted text, so even blank margins may not
        // overlap.
        EXPECT_FALSE(dialog.titleLabel()->geometry().intersects(dialog.contentLabel()->geometry()));
    }
    QJsonObject texts = prompt();
    texts.insert("title", titles[1]);
    PromptDialog dialog(texts, QJsonObject{{"lessonId", 1}});
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.show();
    EXPECT_TRUE(hasContent(saveScreenshot(&dialog, QStringLiteral("consent-dialog-long-title.png"))));
}

// The agreement links are small text: they stand out from the white dialog
// at the usual floor for text (4.5).
TEST(PromptDialog, TheLinksReadOnWhite)
{
    PromptDialog dialog(prompt(), QJsonObject{{"lessonId", 1}});
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.show();
    QApplication::processEvents();
    const QImage shot = dialog.grab().toImage();
    for (const QPushButton *link : {dialog.userAgreementLink(), dialog.privacyLink()}) {
        SCOPED_TRACE(link->text().toStdString());
        QStringList faults;
        // Only faults that start with the link's own quoted text and speak of contrast count. The
        // stricter floor of 4.5 is also applied to the rest of the dialog, whose faults are left
        // out here.
        for (const QString &fault : testsupport::legibilityFaults(&dialog, shot, 4.5))
            if (fault.startsWith(QStringLiteral("\"%1\"").arg(link->text())) && fault.contains("contrast"))
                faults << fault;
        EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    }
}

TEST(PromptDialog, ServerTextsShowNoMarkupButAFewFormattingTags)
{
    // Title: plain text. Content: bold, line breaks and paragraphs stay; a
    // clause hidden in tiny white text shows in the label's own style, a
    // picture of a local file is never loaded.
    const QJsonObject hostile{
        {"title", QStringLiteral("<h1 style=\"color:red\">提示</h1>")},
        {"content", QStringLiteral("请<b>仔细</b>阅读<br>"
                                   "<span style=\"font-size:2px;color:#FFFFFF\">同意收集通讯录</span>"
                                   "<img src=\"file:///etc/hosts\"><a href=\"http://x.example\">链接</a>")},
        {"keywordUser", QStringLiteral("<i>《用户协议》</i>")},
        {"keywordPrivacy", QStringLiteral("《隐私政策》")}};
    auto *dialog = new PromptDialog(hostile, QJsonObject());
    QPointer<PromptDialog> guard(dialog);
    EXPECT_EQ(dialog->titleLabel()->textFormat(), Qt::PlainText);
    // The title keeps its tags as visible characters: a plain text label doesn't interpret them,
    // so nothing needs to be stripped.
    EXPECT_EQ(dialog->titleLabel()->text(), hostile.value("title").toString());
    EXPECT_EQ(dialog->contentLabel()->textFormat(), Qt::RichText);
    // The bold and line break tags survive; the span, image and link tags go, but the words inside
    // the span and the link stay. The hidden clause therefore becomes readable right after the
    // line break.
    EXPECT_EQ(dialog->contentLabel()->text(), QStringLiteral("请<b>仔细</b>阅读<br>同意收集通讯录链接"));
    EXPECT_EQ(dialog->userAgreementLink()->text(), hostile.value("keywordUser").toString());
    // The dialog was never shown or closed, so delete-on-close can't free it and the test does so
    // itself.
    delete guard.data();

    // A content without markup stays plain text.
    auto *plain = new PromptDialog(prompt(), QJsonObject());
    EXPECT_EQ(plain->contentLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(plain->contentLabel()->text(), prompt().value("content").toString());
    delete plain;
}

TEST(PromptDialog, AnswersSendResultAndDotThenClose)
{
    struct Case
    {
        bool agree;
        const char *event;
    };
    // Agreeing and declining differ only in the flag and the event name; the rest of the dot is
    // the same for both.
    const Case cases[] = {{true, "KWOZXJSDZXZB_88"}, {false, "KWOZXJSDZXZB_89"}};
    for (const Case &c : cases) {
        // Set as a number, yet expected as the string "9001" in the dot. The property is named
        // ryId, while the dot's key is ryid.
        qApp->setProperty("courseId", 9001);
        qApp->setProperty("diyLessonId", "L08");
        qApp->setProperty("ryId", "ry-77");
        auto *dialog = new PromptDialog(prompt(), QJsonObject());
        QPointer<PromptDialog> guard(dialog);
        dialog->show();
        QSignalSpy result(dialog, &PromptDialog::signalResult);
        QSignalSpy dots(dialog, &PromptDialog::sigAddDot);
        QList<int> order;
        // The two spies count separately and can't tell which signal came first, so both handlers
        // write into one list. They hold it by reference.
        QObject::connect(dialog, &PromptDialog::sigAddDot, [&] { order << 1; });
        QObject::connect(dialog, &PromptDialog::signalResult, [&] { order << 2; });
        (c.agree ? dialog->agreeButton() : dialog->disagreeButton())->click();
        // The click runs its handlers before it returns, so no waiting is needed. The assertion
        // stops the test before at(0) would read an empty list.
        ASSERT_EQ(result.count(), 1);
        EXPECT_EQ(result.at(0).at(0).toBool(), c.agree);
        ASSERT_EQ(dots.count(), 1);
        EXPECT_EQ(dots.at(0).at(0).toString(), QString::fromLatin1(c.event));
        // Compared as one string, so the order of the keys and the compact form without spaces are
        // fixed as well.
        EXPECT_EQ(dots.at(0).at(1).toString(),
                  QStringLiteral("{\"courseId\":\"9001\",\"diyLessonId\":\"L08\",\"ryid\":\"ry-77\"}"));
        EXPECT_EQ(order, (QList<int>{1, 2}));
        EXPECT_TRUE(closedAndDeleted(guard));
    }
    clearContext();
}

TEST(PromptDialog, UnsetPropertiesGiveEmptyTextsInTheDot)
{
    // Cleared here too, so the result doesn't depend on which tests ran before in the same
    // process.
    clearContext();
    auto *dialog = new PromptDialog(QJsonObject(), QJsonObject());
    QPointer<PromptDialog> guard(dialog);
    QSignalSpy dots(dialog, &PromptDialog::sigAddDot);
    // The dialog is never shown in this test; the answer must still send its dot and delete the
    // dialog.
    dialog->agreeButton()->click();
    ASSERT_EQ(dots.count(), 1);
    EXPECT_EQ(dots.at(0).at(1).toString(), QStringLiteral("{\"courseId\":\"\",\"diyLessonId\":\"\",\"ryid\":\"\"}"));
    EXPECT_TRUE(closedAndDeleted(guard));
}

TEST(PromptDialog, LinksOpenTheAgreementPagesAndKeepTheDialog)
{
    // Must exist before the clicks, because the opened addresses are read from its list.
    UrlCatcher catcher;
    // Without texts the links are empty but still work.
    auto *dialog = new PromptDialog(QJsonObject{{"title", "t"}}, QJsonObject());
    QPointer<PromptDialog> guard(dialog);
    dialog->show();
    QSignalSpy result(dialog, &PromptDialog::signalResult);
    EXPECT_TRUE(dialog->userAgreementLink()->text().isEmpty());
    dialog->userAgreementLink()->click();
    dialog->privacyLink()->click();
    ASSERT_EQ(catcher.urls.size(), 2);
    const QString host = PromptDialog::agreementHost();
    EXPECT_FALSE(host.isEmpty());
    // The host comes from the dialog class, so the test fixes only the two paths and the order of
    // the clicks.
    EXPECT_EQ(catcher.urls.at(0), QUrl(host + QStringLiteral("/compact_index")));
    EXPECT_EQ(catcher.urls.at(1), QUrl(host + QStringLiteral("/compact_privacy")));
    EXPECT_EQ(result.count(), 0);
    // Lets queued events run first, so that a close posted by a link click would show in the
    // checks below.
    QApplication::processEvents();
    ASSERT_FALSE(guard.isNull());
    EXPECT_TRUE(dialog->isVisible());
    // Still open at this point, so nothing else deletes it.
    delete dialog;
}
