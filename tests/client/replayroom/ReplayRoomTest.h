#pragma once

// The replay window with the program's replay player, real widgets on the
// offscreen platform and its cards' requests going to the local school
// server: the window made for each test, a lesson shown, recorded messages
// and chat entries as the player hands them over.

#include "replayroom/ReplayRoom.h"

#include "interactions/ACourseRecommendWidget.h"
#include "chat/AChatBusiness.h"
#include "replay/AInteractiveMarkupWidget.h"
#include "widgets/AListWidget.h"
#include "widgets/ATabWidget.h"
#include "chat/AChatItemWidget.h"
#include "chat/AChatListWidget.h"
#include "trellis/AImageButton.h"
#include "widgets/AMaskPopWidget.h"
#include "interactions/ARedPacketWidget.h"
#include "widgets/ALoadingPage.h"
#include "HostedHttpOperator.h"
#include "classroom/LivingRoomTitle.h"
#include "LogCapture.h"
#include "MjpegAviWriter.h"
#include "interactions/NormalAnswerWidget.h"
#include "shell/PlayerWrapper.h"
#include "QtTestHelpers.h"
#include <trellis/AColorRadiusButton.h>
#include "rooms/ReplayCartoonRoom.h"
#include "rooms/ReplayCartoonStandRoom.h"
#include "rooms/ReplayNormalRoom.h"
#include "replay/ReplayRoomController.h"
#include "rooms/ReplaySitLayout.h"
#include "rooms/RoomLayout.h"
#include "SchoolSim.h"
#include "TempDir.h"
#include "interactions/VoteResultWidget.h"
#include "rooms/ReplayNormalStandRoom.h"
#include "WidgetLegibility.h"

#include <playback/PlayBack.h>
#include <kwonetwork/KWONetworkCenter.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QTimer>
#include <QLabel>
#include <QMediaPlayer>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Gives the window a lesson as the controller would have replied it.
class ReplayRoomTestAccess
{
public:
    static void setLesson(ReplayRoom &w, const QJsonObject &params)
    {
        w.m_livingParams = params;
        w.applyLiveMode(params.value(QStringLiteral("courseLessonDto")).toObject());
    }
};

namespace replayroomtest {

using testsupport::waitUntil;

inline const char *const kProperties[] = {"ryId",
                                          "qvzStudentId",
                                          "userId",
                                          "courseId",
                                          "diyLessonId",
                                          "lessonName",
                                          "courseTypeFlag",
                                          "isHideTitle",
                                          "groupId",
                                          "groupName",
                                          "packetInteractLogId",
                                          "packetRoomId",
                                          "isSpecialCourse",
                                          "classId",
                                          "lessonId",
                                          "appVersion"};

inline const QString kBase = QStringLiteral("/tav/learning/studentWin/");

inline std::string postRoute(const QString &path, const QJsonObject &json, int delayMs = 0)
{
    QJsonObject route{{"method", "POST"}, {"path", kBase + path}, {"json", json}};
    if (delayMs > 0)
        route.insert("delayMs", delayMs);
    return QJsonDocument(route).toJson(QJsonDocument::Compact).toStdString();
}

inline QJsonObject lessonParams(int liveMode, int cartoon = 0)
{
    return QJsonObject{{"courseLessonDto", QJsonObject{{"liveMode", liveMode},
                                                       {"liveCartoonMode", cartoon},
                                                       {"diyLessonId", 4141},
                                                       {"welcomeTip", "欢迎"}}},
                       {"teacherLiveRoomSignDto", QJsonObject{{"userFlag", "tav_s_7"}, {"userName", "小溪"}}}};
}

// A recorded classroom message as the player hands it to the window.
inline QString recorded(int code, const QJsonObject &data)
{
    const QJsonObject message{{"code", code}, {"data", data}};
    const QJsonObject outer{{"body", QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact))}};
    return QStringLiteral("880001|") + QString::fromUtf8(QJsonDocument(outer).toJson(QJsonDocument::Compact));
}

// A recorded chat entry.
inline QString chatEntry(const QString &text, const QString &userId = QStringLiteral("u-9"), int role = 12)
{
    const QJsonObject body{{"text", text}};
    const QJsonObject entry{{"body", QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact))},
                            {"user", QJsonObject{{"id", userId}, {"name", "同学"}, {"role", role}}}};
    return QStringLiteral("1700000000|") + QString::fromUtf8(QJsonDocument(entry).toJson(QJsonDocument::Compact));
}

// A mouse move with no button held, as the tracking window receives it.
inline void moveMouse(QWidget *widget, const QPoint &pos)
{
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

class ReplayRoomTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.ok());
        qApp->setProperty("ryId", "ry-7");
        qApp->setProperty("qvzStudentId", "7");
        qApp->setProperty("userId", "u-7");
        qApp->setProperty("courseId", "9001");
        qApp->setProperty("diyLessonId", "4141");
        http = std::make_unique<HostedHttpOperator>(KWONetworkCenter::getInstance()->getIKWOHttpOperator(),
                                                    QString::fromStdString(sim.baseUrl()));
        window = std::make_unique<ReplayRoom>(nullptr);
        window->setHttpOperator(http.get());
    }

    void TearDown() override
    {
        window.reset();
        PlayerWrapper::instance()->getPlayBack()->StopPlay();
        for (const char *name : kProperties)
            qApp->setProperty(name, QVariant());
    }

    // The window shown for a lesson of that kind.
    void showLesson(int liveMode, int cartoon = 0)
    {
        ReplayRoomTestAccess::setLesson(*window, lessonParams(liveMode, cartoon));
        window->showReplayRoom();
    }

    AChatListWidget *chatList() const { return window->activeRoom()->current()->chatBusiness()->chatList(); }

    QString chatLine(int index) const
    {
        AChatListWidget *list = chatList();
        const int position = index + (list->displayMode() == AChatListWidget::StackFromTop ? 0 : 1);
        auto *line = qobject_cast<AChatItemWidget *>(list->lineAt(position));
        return line ? line->textView()->toPlainText() : QString();
    }

    QWidget *toolBar() const { return PlayerWrapper::instance()->getPlayBack()->ToolsBarObj(); }

    // Plays a recording of that picture size until the player's courseware
    // view knows it (false when it does not play).
    bool playRecording(const QSize &picture)
    {
        const QString video = testsupport::qstr(
            recordings.file(QStringLiteral("%1x%2.avi").arg(picture.width()).arg(picture.height()).toStdString()));
        if (!QFile::exists(video) && !testsupport::writeMjpegAvi(video, {60, 10, picture.width(), picture.height()}))
            return false;
        PlayBack *player = PlayerWrapper::instance()->getPlayBack();
        // The media framework now and then calls a valid recording invalid on a
        // machine at full load ("Internal data stream error"); the recording
        // is only the pop-ups' background, so its start is tried once more.
        bool playing = false;
        for (int attempt = 0; attempt < 2 && !playing; ++attempt) {
            QSignalSpy started(player, &PlayBack::signal_out_start_play);
            player->StartPlay(PlayBackParam{PlayBackParam::OneStream, 0, video, QString(), 6000, 0}, {});
            playing = testsupport::waitForSignal(started, 20000) && started.at(0).at(0).toBool();
        }
        if (!playing)
            return false;
        return waitUntil([&] {
            QApplication::processEvents();
            return player->CWPlayerObj()->sizeHint() == picture;
        });
    }

    testsupport::TempDir recordings;

    // A window made with the program's style files, as it reads them when
    // made.
    void makeStyledWindow()
    {
        window.reset();
        const QStringList searched = QDir::searchPaths(QStringLiteral("qssDir"));
        QDir::setSearchPaths(QStringLiteral("qssDir"), {QString::fromUtf8(KWO_CLIENT_QSS)});
        window = std::make_unique<ReplayRoom>(nullptr);
        QDir::setSearchPaths(QStringLiteral("qssDir"), searched);
        window->setHttpOperator(http.get());
    }

    testsupport::SchoolSim sim;
    std::unique_ptr<HostedHttpOperator> http;
    std::unique_ptr<ReplayRoom> window;
};

} // namespace replayroomtest
