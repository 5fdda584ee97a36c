#pragma once

#include "HostedHttpOperator.h"

#include "mainwindow/MainWindow.h"
#include <SchoolSim.h>
#include <TempDir.h>

#include <kwonetwork/IKWONetworkCenter.h>
#include <kwonetwork/IKWONetworkDecetor.h>
#include <kwonetwork/KWONetworkCenter.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

// The on-line detector as the main window sees it, with the state the test
// reports.
class ScriptedDetector : public QObject, public IKWONetworkDecetor
{
    Q_OBJECT
public:
    QObject *getObject() override { return this; }
    bool checkNetwork(int) override { return online; }
    void report(bool state)
    {
        online = state;
        emit sglNetWorkState(state);
    }
    bool online = true;

signals:
    void sglNetWorkState(bool state);
};

// The network centre of the program with its requests sent to the test's
// school server and the detector above. The requests go through the given
// HTTP operator, or the program's own one when none is given.
class SimNetworkCenter : public IKWONetworkCenter
{
public:
    explicit SimNetworkCenter(const QString &host, IKWOHttpOperator *operatorOfRequests = nullptr);
    QObject *getObject() override;
    IKWOHttpOperator *getIKWOHttpOperator() override { return &http; }
    IKWOResOperator *getIKWOResOperator() override;
    IKWONetworkDecetor *getIKWONetworkDecetor() override { return &detector; }

    HostedHttpOperator http;
    ScriptedDetector detector;
};

// A main window against the local school server with its demo data, the
// client's folders below a temporary folder and a logged-in account.
//
// Each window sends its requests through an HTTP operator of its own that
// goes with it: a reply still under way when a case ends (a login the case
// left unfinished) ends unheard instead of reaching the next case's window,
// which would take it for the answer to its own request.
class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A new window with a new HTTP operator.
    void openWindow();
    // Ends the window, then its operator with the requests still under way.
    void closeWindow();

    // Requests the server recorded for path ("/..."), as JSON objects.
    QJsonArray requests(const char *path) const;
    QJsonObject lastBody(const char *path) const;
    // The login result of an account with two students.
    void login();
    // Logs in and picks the student at index; waits for the course list.
    void loginAndPick(int index);
    // Answers the message box the window shows next with OK (from the event
    // loop); shown, when given, is called just before.
    void answerNextBox(QString *text, QString *title = nullptr, const std::function<void()> &shown = {});
    // Runs the application's main loop, calls start from it and returns the
    // code the loop ended with (99 when nothing ended it within 20 s). A case
    // whose window ends the program does so in here: an exit asked for while
    // no main loop runs would stay in force and end every dialog of the
    // following cases at once.
    int runMainLoop(const std::function<void()> &start);

    testsupport::TempDir tmp;
    std::unique_ptr<testsupport::SchoolSim> sim;
    // Owns the window's HTTP operator.
    std::unique_ptr<KWONetworkCenter> network;
    std::unique_ptr<SimNetworkCenter> center;
    std::unique_ptr<MainWindow> window;
};
