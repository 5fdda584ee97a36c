// Pictures the voice score popup on a real X server along the bottom of a
// room: the recording page, then the result page with its score and
// comment. Writes voiceScoreRecording.png and voiceScoreResult.png into the
// folder given as the one argument; exit code 0 when both were written.
#include "voice/score/AScoreEncourageWidget.h"
#include "voice/score/AVoiceScoreDataController.h"
#include "voice/score/AVoiceScoreWidget.h"

#include <trellis/ALabel.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QScreen>
#include <QStackedWidget>
#include <QWindow>

#include "ScreenShot.h"

namespace {

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QCoreApplication::addLibraryPath(QString::fromUtf8(KWO_PROGRAM_DIR)); // the animated-picture plug-in
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);

    QWidget room;
    room.setObjectName(QStringLiteral("room"));
    room.setStyleSheet(QStringLiteral("QWidget#room{background:#3A6EA5;}"));
    room.resize(900, 560);
    auto *grid = new QGridLayout(&room);
    grid->setContentsMargins(0, 0, 0, 0);
    auto *popup = new AVoiceScoreWidget;
    popup->setFixedHeight(260);
    grid->addWidget(popup, 0, 0, Qt::AlignBottom);
    room.show();
    testsupport::processEventsFor(300);

    // A recording has started: the popup slides in with its microphone.
    emit popup->controller()->sigStartRecord();
    popup->sltVADResult(1, 60, 40);
    testsupport::processEventsFor(700);
    bool ok = popup->isVisible() && testsupport::shootWindow(&room, out + QStringLiteral("/voiceScoreRecording.png"));

    emit popup->controller()->sigVoiceResult(QVariantMap{{"voiceScores", QVariantMap{{"overall", 88}}},
                                                         {"comment", QStringLiteral("Great")},
                                                         {"rewardedFlag", false},
                                                         {"coinsCount", 3},
                                                         {"interactionType", 2}});
    QElapsedTimer wait;
    wait.start();
    while (popup->encourageWidget()->scoreLabel()->width() == 0 && wait.elapsed() < 5000)
        testsupport::processEventsFor(20);
    testsupport::processEventsFor(450);
    ok = popup->pageStack()->currentIndex() == 1
         && testsupport::shootWindow(&room, out + QStringLiteral("/voiceScoreResult.png")) && ok;
    return ok ? 0 : 1;
}
