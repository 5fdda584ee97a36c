// Under a real X server: the voice talk popup at the design size 1366 x 768,
// pictured on its reading page during the student's turn and on its result
// page, into <output folder>/<name>.png, with the places of its parts as one
// JSON object in <output folder>/geometry.json.
//   kwovoicetalk_shot <output folder>
// Exit code 0 when every picture was written.
#include "voice/talk/ATalkListWidget.h"
#include "voice/score/AVoiceInputWidget.h"
#include "voice/talk/AVoiceTalkPage.h"
#include "voice/talk/AVoiceTalkResultPage.h"
#include "voice/talk/AVoiceTalkWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QStackedWidget>
#include <QWindow>

#include "ScreenShot.h"

namespace {

// Places are relative to root, so w must be root itself or lie inside it. The visible flag is
// false while a parent is hidden, so a part must be measured while its page is the current one.
QJsonObject rect(const QWidget *w, const QWidget *root)
{
    const QRect r(w->mapTo(root, QPoint(0, 0)), w->size());
    return QJsonObject{{"x", r.x()}, {"y", r.y()}, {"w", r.width()}, {"h", r.height()}, {"visible", w->isVisible()}};
}

// The ids s1 to s4 are the ones main passes as sentenceId. Player "1" has role 1 and so owns the
// first and third lines.
QVariantMap topic()
{
    const char *const texts[] = {"Hello, how are you today?", "I am fine, thank you. And you?",
                                 "I am very well. Shall we read the story together?", "Yes, let us start."};
    QVariantList list;
    for (int i = 0; i < 4; ++i)
        list.append(QVariantMap{{"id", QStringLiteral("s%1").arg(i + 1)},
                                {"roleCode", i % 2 + 1},
                                {"textContent", QString::fromLatin1(texts[i])},
                                {"followTime", 8}});
    const QVariantMap me{{"playerId", "1"}, {"playerRole", 1}, {"playerName", QStringLiteral("小明")}};
    const QVariantMap other{{"playerId", "2"}, {"playerRole", 2}, {"playerName", QStringLiteral("小舟")}};
    return {{"topicList", list},
            {"playInfo", QVariantMap{{"players", QVariantList{me}}, {"opponentPlayers", QVariantList{other}}}}};
}

} // namespace

int main(int argc, char **argv)
{
    // The program folder holds the image-format plug-in of the movies.
    QCoreApplication::addLibraryPath(QString::fromUtf8(KWO_PROGRAM_FOLDER));
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    // Matches playerId "1" in topic(), which makes role 1 the student's side.
    qApp->setProperty("qvzStudentId", "1");

    AVoiceTalkWidget popup;
    popup.setWindowFlag(Qt::FramelessWindowHint);
    popup.setFixedSize(1366, 768);
    popup.move(0, 0);
    popup.show();
    AVoiceTalkPage *page = popup.readingPage();
    popup.pageStack()->setCurrentIndex(1);
    page->setTopic(topic());
    // The index counts from 0 while the ids count from 1. Two lines are scored, then s3 becomes
    // current without a score; its role is 2 % 2 + 1 = 1, so the picture shows the student's turn.
    page->talkItemChanged({{"sentenceId", "s1"}, {"index", 0}});
    page->recSource(QStringLiteral("82"), QStringLiteral("s1"));
    page->talkItemChanged({{"sentenceId", "s2"}, {"index", 1}});
    page->recSource(QStringLiteral("75"), QStringLiteral("s2"));
    page->talkItemChanged({{"sentenceId", "s3"}, {"index", 2}});
    // Ticks are called directly, so the countdown moves on without waiting in real time.
    for (int tick = 0; tick < 60; ++tick)
        page->countdownTick();
    bool ok = testsupport::shootScreen(&popup, out + "/voiceTalkReading.png", 30);

    // Measured before the switch to the result page, since the reading page's parts would report
    // themselves hidden afterwards.
    QJsonObject geometry{{"popup", rect(&popup, &popup)},
                         {"list", rect(page->talkList(), &popup)},
                         {"voiceInput", rect(page->voiceInput(), &popup)},
                         {"closeButton", rect(reinterpret_cast<QWidget *>(page->closeButton()), &popup)},
                         {"currentIndex", page->talkList()->currentIndex()}};

    // The delays must be in place before setResultInfo.
    popup.resultPage()->setRevealDelaysForTest(50, 60000);
    popup.pageStack()->setCurrentIndex(2);
    popup.resultPage()->setResultInfo(
        {{"voiceTalkAvgScore", 79}, {"comment", QStringLiteral("Well read!")}, {"coinsCount", 5}});
    QElapsedTimer timer;
    timer.start();
    // Events are processed instead of sleeping, so that timers and repaints of the result page run
    // before its picture is taken.
    while (timer.elapsed() < 3000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    // The call stands before "&& ok", so this picture is taken even when the first one failed; the
    // failure still reaches the exit code.
    ok = testsupport::shootScreen(&popup, out + "/voiceTalkResult.png", 30) && ok;
    geometry.insert("gold", rect(reinterpret_cast<QWidget *>(popup.resultPage()->goldPopup()), &popup));

    QFile file(out + "/geometry.json");
    // Likewise written after a failed picture. A file that cannot be opened or takes no bytes
    // makes the exit code 1, while 2 is kept for a missing folder argument.
    ok = file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(geometry).toJson()) > 0 && ok;
    return ok ? 0 : 1;
}
