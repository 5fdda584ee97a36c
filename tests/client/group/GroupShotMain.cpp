// Under a real X server: the group hands-up panel in hands-up mode and in
// speak mode (a teammate speaking, the like counter out), the report dialog
// over a room and the end-of-speech settlement, each pictured into
// <output folder>/<name>.png.
//   kwogroup_shot <output folder>
// Exit code 0 when every picture was written.
#include "group/CurtainWidget.h"
#include "group/GroupHandsUpWidget.h"
#include "group/ReportWidget.h"
#include "group/SettlementWidget.h"

#include "widgets/APngAnimationLabel.h"
#include "lesson/VideoUser.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <cstdio>
#include <memory>

#include "ScreenShot.h"

namespace {

// Builds each scene on a plain host widget of the room's size, brings it to a chosen moment and
// shoots the screen. Each scene lives in its own block, so its host and the widgets under it are
// destroyed before the next scene appears in the same place. A failed picture does not stop the
// later ones; the results are gathered in one flag that decides the exit code.
const QSize kRoom(1220, 718);

// Returns a parentless window owned by the caller, placed at the screen's top left corner. Its
// flat colour makes translucent parts of a scene recognisable in the picture.
std::unique_ptr<QWidget> room()
{
    auto host = std::make_unique<QWidget>();
    QPalette palette = host->palette();
    palette.setColor(QPalette::Window, QColor(0x3A, 0x6D, 0x8C));
    host->setPalette(palette);
    host->setAutoFillBackground(true);
    host->resize(kRoom);
    host->move(0, 0);
    return host;
}

// Besides the ids and isLocal, the flag also decides the video: off for the local student, on for
// the teammate, whose video the speak scene then switches off.
std::unique_ptr<VideoUser> member(bool local, const QString &name)
{
    const QJsonObject json{{"id", local ? "tav_s_7" : "tav_s_8"},
                           {"type", "student"},
                           {"isLocal", local},
                           {"isOnline", true},
                           {"enableVideo", !local},
                           {"enableAudio", true},
                           {"tutorAudioState", true},
                           {"info", QJsonObject{{"qvzStudentId", local ? 7 : 8}, {"studentName", name}}}};
    return std::make_unique<VideoUser>(json);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Checked after QApplication is made, because that removes Qt's own options from argc and
    // argv. A wrong call returns 2, which keeps it apart from the 1 of a failed picture.
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    QCoreApplication::addLibraryPath(QString::fromUtf8(KWO_PROGRAM_DIR));
    const QString out = QString::fromLocal8Bit(argv[1]);
    bool ok = true;

    // The panel gets plain pointers to both members, so they are declared outside its block and
    // outlive it.
    auto local = member(true, QStringLiteral("小明"));
    auto mate = member(false, QStringLiteral("王小二同学"));
    {
        auto host = room();
        auto *panel = new GroupHandsUpWidget(host.get());
        panel->setGeometry(260, 20, 700, 660);
        panel->setHandsUpEnabled(true, false, 0, local.get());
        panel->showPanel(false);
        host->show();
        // Unlike &&, the &= still runs the shot on its right when an earlier one failed.
        ok &= testsupport::shootScreen(host.get(), out + "/handsUpMode.png");

        panel->setHandsUpEnabled(false, true, 0, mate.get());
        mate->setEnableVideo(false); // the placeholder shows where the video would be
        // The countdown's end starts the vanishing circle, so it has to be signalled before that
        // animation can be jumped to its end. Only the curtain's opening then takes real time.
        QMetaObject::invokeMethod(panel->curtain()->countdown(), "movieFinished");
        QPropertyAnimation *vanish = panel->curtain()->vanishAnimation();
        vanish->setCurrentTime(vanish->totalDuration());
        testsupport::processEventsFor(800); // the curtain opens
        ok &= testsupport::shootScreen(host.get(), out + "/speakMode.png");
    }
    {
        auto host = room();
        auto *dialog = new ReportWidget(host.get());
        dialog->setFixedSize(kRoom);
        dialog->move(0, 0);
        // The #report selector gives the dark backdrop to the widget of that object name, not to
        // its children.
        dialog->setStyleSheet(QStringLiteral("QWidget#report{background:rgba(0, 0, 0, 0.7);border-radius:16px;}"));
        QJsonArray reasons;
        const char *const texts[] = {"画面不文明",     "画面行为违反课堂纪律", "语音不文明",
                                     "语音环境音嘈杂", "其他-画面相关",        "其他-语音相关"};
        // Types count from 1 while the array counts from 0, so the text at index 3 gets type 4.
        for (int i = 0; i < 6; ++i)
            reasons.append(QJsonObject{{"type", i + 1}, {"message", QString::fromUtf8(texts[i])}});
        dialog->updateCheckBtnText(QJsonObject{{"success", true}, {"data", reasons}});
        host->show();
        dialog->show();
        dialog->reasonButtons().at(3)->click();
        dialog->textEdit()->setPlainText(QStringLiteral("一直有很大的噪音"));
        ok &= testsupport::shootScreen(host.get(), out + "/reportDialog.png");
    }
    {
        auto host = room();
        auto *settlement = new SettlementWidget(host.get());
        settlement->setFixedSize(kRoom);
        settlement->move(0, 0);
        host->show();
        settlement->show();
        settlement->setLikeCount(12);
        settlement->setDiamondCount(5);
        settlement->startAnimation();
        testsupport::processEventsFor(2100); // the background darkened, the numbers faded in
        ok &= testsupport::shootScreen(host.get(), out + "/settlement.png");
    }
    return ok ? 0 : 1;
}
