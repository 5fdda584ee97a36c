// The main window's replay road: a past lesson's "replay" writes the
// lesson's properties and lets the replay controller fetch the parameters
// and start the player; its result hands the screen to the replay window
// (and tells the monitor); leaving the replay stops it and brings the home
// window back.
#include "mainwindow/MainWindow.h"

#include "replayroom/ReplayRoom.h"
#include "replay/ReplayRoomController.h"
#include "widgets/LaterTurn.h"

#include <QApplication>
#include <QDebug>
#include <QPointer>

void MainWindow::slotReplayRoom(const QJsonObject &lessonData)
{
    resetLessonData(lessonData);
    if (!m_replayController) {
        m_replayController = new ReplayRoomController(this);
        m_replayController->setHttpOperator(m_httpOperator);
        connect(m_replayController, SIGNAL(signalReplayInitResult(bool)), this, SLOT(slotReplayInitResult(bool)));
        connect(m_replayController, SIGNAL(signalUserKickOff(QString)), this, SLOT(slotUserKickOff(QString)));
    }
    if (!m_replayController->startReplay(lessonData))
        return;
    setCoverWidgetVisible(true);
    // The replay window and the browser engine under its pages take a while
    // to make: they are made once the first request is on its way, not
    // before it (and at the latest when the replay enters).
    if (!m_replayRoom)
        LaterTurn::run(this, [this] { makeReplayRoom(); });
}

void MainWindow::makeReplayRoom()
{
    if (!m_replayRoom) {
        qInfo() << "MainWindow::makeReplayRoom";
        m_replayRoom = new ReplayRoom(cefManager(), nullptr);
        m_replayRoom->connectController(m_replayController);
        m_replayRoom->setPreloadManager(m_preloadManager);
        // The replayed cards and pages ask the school through the window's operator.
        m_replayRoom->setHttpOperator(m_httpOperator);
        connect(m_replayRoom, SIGNAL(sigAddDot(QString, QString)), this, SLOT(slotAddDot(QString, QString)));
        connect(m_replayRoom, SIGNAL(sigAddDot_Y(QJsonObject)), this, SLOT(slotAddDot_Y(QJsonObject)));
        connect(m_replayRoom, SIGNAL(sigLeaveRoom(bool)), this, SLOT(slotReplayRoomClose(bool)));
        // A kick-off that a replayed card reports ends the session like the
        // controller's.
        connect(m_replayRoom, SIGNAL(signalUserKickOff(QString)), this, SLOT(slotUserKickOff(QString)));
    }
}

void MainWindow::slotReplayInitResult(bool bSuccess)
{
    qDebug() << "MainWindow::slotReplayInitResult"
             << "entet replayRoom ===" << bSuccess;
    hideCover();
    if (!bSuccess) {
        if (m_replayController)
            m_replayController->stopReplay();
        return;
    }
    makeReplayRoom();
    hide();
    if (m_replayRoom)
        m_replayRoom->showReplayRoom();
    m_inRoom = true;
    sendOnlineStatus(onlineReport());
}

void MainWindow::slotReplayRoomClose(bool isExitApp)
{
    QPointer<MainWindow> self(this);
    // The stop waits (bounded) for the SDK's logout.
    if (m_replayController)
        m_replayController->stopReplay();
    if (self)
        afterRoomLeft(m_replayRoom, isExitApp);
}
