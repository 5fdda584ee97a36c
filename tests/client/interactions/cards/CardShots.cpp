// Takes a picture of every card page as an X server shows it:
//   kwocards_shots <school server base URL> <folder>
// Each page is a card in a 1000 x 700 classroom-coloured window, driven
// through the local school server's replies, grabbed from the screen and
// saved as <folder>/<page>.png. Exit code 0 when every picture was written.
#include "interactions/ACourseRecommendWidget.h"

#include <trellis/AImageButton.h>
#include "interactions/ACourseRecommendController.h"
#include "interactions/AGoldAddWidget.h"
#include "interactions/CheckInteractiveProblemWidget.h"
#include "HostedHttpOperator.h"
#include "interactions/NormalAnswerCheckboxWidget.h"
#include "interactions/NormalAnswerWidget.h"
#include "interactions/SignInWidget.h"
#include "interactions/VoteResultWidget.h"

#include <kwonetwork/KWONetworkCenter.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <functional>

namespace {

// Processes events until the condition holds or the time is up. The condition is asked once more
// at the end, so one that comes true in the last slice still counts; one that holds at the start
// returns without processing anything.
bool waitFor(const std::function<bool()> &condition, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

// Lets the window reach the screen, then grabs it.
bool shoot(QWidget &window, const QString &path)
{
    window.raise();
    window.activateWindow();
    QElapsedTimer settle;
    settle.start();
    // Runs the full 400 ms every time, since nothing here reports that the X server has finished
    // drawing. Events must be processed meanwhile or the window would not paint.
    while (settle.elapsed() < 400)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Takes the pixels from the screen instead of rendering the widget, so the picture shows what
    // is really displayed.
    const QPixmap picture = window.screen()->grabWindow(window.winId());
    const bool ok = !picture.isNull() && picture.save(path, "PNG");
    // CardScreenshotTest prints this output when the exit code is not 0, which tells which page
    // failed.
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

// The window behind one page. Cards are created as its children, so the end of each block in
// main() deletes them and no page shows in the next one's picture.
struct Room
{
    Room()
    {
        window.setFixedSize(1000, 700);
        QPalette palette = window.palette();
        // CardScreenshotTest counts this same colour around the pushed question, so both places
        // have to change together.
        palette.setColor(QPalette::Window, QColor("#4A6A8A"));
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        window.move(0, 0);
        window.show();
    }
    QWidget window;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <server base URL> <folder>\n", argv[0]);
        return 2;
    }
    const QString base = QString::fromLocal8Bit(argv[1]);
    const QDir folder(QString::fromLocal8Bit(argv[2]));
    // Made before the search path names it, so that a downloaded poster has a folder to go to.
    QDir().mkpath(folder.filePath("res"));
    QDir::setSearchPaths("resDir", {folder.filePath("res")});
    for (const char *name : {"courseId", "lessonId", "diyLessonId", "roomId", "qvzStudentId", "ryId"})
        app.setProperty(name, QStringLiteral("shot"));
    // Declared after the application and outside the blocks: it is destroyed before the
    // application and outlives every card that uses it.
    HostedHttpOperator http(KWONetworkCenter::getInstance()->getIKWOHttpOperator(), base);
    // Joined with &=, which does not skip its right side: after a failure the remaining pages are
    // still taken, and the exit code is 1.
    bool ok = true;

    {
        Room room;
        auto *pill = new AGoldAddWidget(&room.window);
        pill->setGoldNum(3);
        pill->move(420, 300);
        pill->show();
        ok &= shoot(room.window, folder.filePath("gold.png"));
    }
    {
        Room room;
        auto *card = new NormalAnswerWidget(&room.window);
        card->setHttpOperator(&http);
        card->setFixedSize(room.window.size());
        card->setLive(true);
        // This template has the four options A to D, so at(1) below clicks B, the answer that the
        // test's reply names as correct.
        card->setOption(QJsonObject{{"templateCode", "VOTE_TEMPLATE_3"}, {"questionId", 1}, {"interactType", 1}});
        card->show();
        card->optionPanel()->optionButtons().at(1)->click();
        ok &= shoot(room.window, folder.filePath("answer-options.png"));
        card->optionPanel()->submitButton()->click();
        // The order of the two waits matters: the reward timer is also idle before the reply, so
        // waiting for it alone could end at once. The picture is taken after the rewards have
        // begun.
        ok &= waitFor([card] { return card->resultKind() != 0; });
        ok &= waitFor([card] { return !card->rewardTimer()->isActive(); });
        ok &= shoot(room.window, folder.filePath("answer-result.png"));
    }
    {
        Room room;
        auto *card = new VoteResultWidget(&room.window);
        card->setHttpOperator(&http);
        card->setFixedSize(room.window.size());
        card->setMyChoiceVisible(true);
        // Hidden first, so that becoming visible shows that the vote's result has arrived.
        card->hide();
        card->getVoteResult("shot");
        ok &= waitFor([card] { return card->isVisible(); });
        ok &= shoot(room.window, folder.filePath("vote-result.png"));
    }
    {
        Room room;
        auto *card = new SignInWidget(&room.window);
        card->setHttpOperator(&http);
        card->setFixedSize(room.window.size());
        card->show();
        ok &= shoot(room.window, folder.filePath("sign-in.png"));
        card->signButton()->click();
        // The coin text changes with the reply, so the second picture is not taken of the page
        // before it.
        ok &= waitFor([card] { return card->coinsLabel()->text() == "+3"; });
        ok &= shoot(room.window, folder.filePath("sign-in-succeeded.png"));
    }
    {
        Room room;
        auto *notice = new CheckInteractiveProblemWidget(&room.window);
        notice->move(20, 700 - notice->height() - 60);
        notice->show();
        ok &= shoot(room.window, folder.filePath("pushed-question.png"));
    }
    {
        Room room;
        auto *card = new ACourseRecommendWidget(&room.window);
        card->controller()->setHttpOperator(&http);
        card->move(20, 700 - card->height() - 60);
        card->getRecommendList();
        // Waits for the poster and not just for the card, which can be visible before its picture
        // is downloaded.
        ok &= waitFor([card] { return !card->posterLabel()->pixmap(Qt::ReturnByValue).isNull(); });
        ok &= shoot(room.window, folder.filePath("recommendation.png"));
        // The poster is loaded by now, so a folded picture without its colour means it was hidden,
        // not that it was late.
        card->foldButton()->click();
        ok &= shoot(room.window, folder.filePath("recommendation-folded.png"));
    }
    return ok ? 0 : 1;
}
