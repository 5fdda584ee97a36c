/*
 * Drives the classroom window with signalling messages built as JSON text and handed straight to
 * its message slot, so a test picks the exact code and data. The fixture builds on the window
 * session: the suite prepares the server address once, then each test gets a fresh window, calls
 * enter() and only then sends. Results are read back through the server's recorded requests, the
 * current room layout and the shared toast. State kept as application properties outlives the
 * window, so teardown clears it separately.
 */
#pragma once

// The classroom window in a live lesson run by the controller against the
// SDK bridge, our own SDK, a real broker and the local school server, for
// the signalling tests: the lesson entered, messages sent through the
// dispatch, and the window's properties cleared after each test.

#include "LivingRoomSignalsAccess.h"
#include "livingroom/LivingRoom.h"

#include "widgets/ALoadingPage.h"
#include "interactions/APraiseWidget.h"
#include "widgets/AMaskPopWidget.h"
#include "widgets/ASequenceFramePicturesAnimation.h"
#include "widgets/AToastWidget.h"
#include "interactions/AVideoLinkMicWidget.h"
#include "interactions/EvaluationWidget.h"
#include "interactions/InteractQuestionWidget.h"
#include "interactions/AWebInteractWidget.h"
#include "services/KWOPreloadManager.h"
#include "rooms/LiveRoomLayout.h"
#include "LivingRoomWindowSessionSupport.h"
#include "LogCapture.h"
#include "interactions/NormalAnswerWidget.h"
#include "rooms/NormalRoom.h"
#include "lesson/VideoUser.h"
#include "interactions/VoteResultWidget.h"
#include "voice/talk/AVoiceTalkController.h"
#include "voice/talk/AVoiceTalkWidget.h"

#include "rtcsim/RtcSimControl.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QSignalSpy>

#include <map>
#include <memory>

namespace livingsignals {

using calyxtest::kApp;
using calyxtest::kRoom;
using livingsession::postRoute;
using testsupport::LogCapture;
using testsupport::SdkHarness;
using testsupport::waitUntil;
using Access = LivingRoomTestAccess;

// These are dynamic properties of the application object, so a value left by one test would be
// seen by the next.
inline const char *const kWindowProperties[] = {"teacherClassOn", "isHideTitle",    "linkmicStudentId", "praiseLogId",
                                                "handLogId",      "InteractiveEnd", "InteractiveLogId", "exciseLogId",
                                                "exerciseInfo",   "localCombo",     "chatEditFocusIn",  "signCloseTime",
                                                "exerciseHost"};

inline QString text(const QJsonObject &object)
{
    // toJson() yields UTF-8, so fromUtf8() keeps non-ASCII text intact.
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

inline QString message(int code, const QJsonValue &data)
{
    // The data is nested as a JSON value, not as quoted text: code 5 with data 1 gives
    // {"code":5,"data":1}.
    return text(QJsonObject{{"code", code}, {"data", data}});
}

inline const QJsonObject kVote{
    {"questionId", "q-1"}, {"interactLogId", "v-1"}, {"interactType", 1}, {"templateCode", "VOTE_TEMPLATE_2"}};

class SignalsSession : public livingsession::WindowSession
{
protected:
    static void SetUpTestSuite()
    {
        // Must come first, as the next call writes the harness server's address into version.ini.
        ControllerSession::SetUpTestSuite();
        pointNetworkCentreAtServer();
    }

    void SetUp() override
    {
        // A skip or fatal failure in the base only returns from the base, possibly before the
        // window exists, hence the check below.
        WindowSession::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        window->setRestoreDelayMs(0);
    }

    void TearDown() override
    {
        // Runs before the clearing, so properties set while the lesson is left or the window
        // destroyed are removed too; an invalid QVariant removes a dynamic property.
        WindowSession::TearDown();
        for (const char *name : kWindowProperties)
            qApp->setProperty(name, QVariant());
    }

    // The lesson is open, the window entered and its restore has run.
    bool enter()
    {
        // Entry follows the controller's init signal, so the window's state is polled; a lesson
        // that fails to open returns false without waiting.
        return openLesson() && waitUntil([&] { return window->isRoomActive() && window->localUser(); });
    }

    // The code travels twice, as the slot's argument and inside the text, and both come from the
    // same value.
    void send(int code, const QJsonValue &data) { window->slotOnSignalMsg(code, message(code, data)); }

    int requests(const std::string &path) { return serverRequests(path).size(); }

    // The cast is unchecked: use it only while the current page is a LiveRoomLayout.
    LiveRoomLayout *layout() const { return static_cast<LiveRoomLayout *>(window->normalRoom()->current()); }

    QString toastText() const { return AToastWidget::instance()->displayedText(); }
};

} // namespace livingsignals
