#pragma once

#include "course/ConsentTexts.h"
#include "services/KWORequestsUnderWay.h"

#include <QSet>
#include "services/KWOSchoolApi.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

class AllCourseWidget;
class CoverWidget;
class IKWOCefManager;
class KWOCefWarmUp;
class IKWOHttpOperator;
class IKWONetworkCenter;
class IKWONetworkDecetor;
class IKWOResOperator;
class KWOPreloadManager;
class KWOResumeWatcher;
class KWOTokenOperater;
class KWOWebsocketManager;
class LessonWidget;
class LivingRoom;
class LivingRoomController;
class PromptDialog;
class ReplayRoom;
class ReplayRoomController;
class QLabel;
class QStackedWidget;
class StudentSelectListWidget;
class DeviceTestWidget;
class TitleWidget;

// The client's home window after login: title bar, the page of the
// student's courses (or the empty and network-error page), the page of one
// course's lessons and the loading cover. It turns the login result into a
// session, asks the school API for the students, courses and details, and
// owns the notification socket, the preloader and the network services.
// Its members are defined in MainWindow.cpp (construction, the title bar,
// the web engine manager, events and release) and in
// MainWindowSession.cpp (login result, student choice, kick-offs, token
// refresh, the monitor's lost connection),
// MainWindowRequests.cpp (school API requests and their replies, the device
// information upload, course lists and lesson notices),
// MainWindowLiving.cpp (the road into and out of a live lesson),
// MainWindowReplay.cpp (the road into and out of a replay) and
// MainWindowSlots.cpp (loading cover, failed requests, network state,
// quitting, toasts, page switches, downloads, device settings).
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *kCourseListPath = KWOSchoolApi::path(KWOSchoolApi::CourseList);
    static constexpr const char *kCourseDetailPath = KWOSchoolApi::path(KWOSchoolApi::CourseDetail);
    static constexpr const char *kMaterialPath = KWOSchoolApi::path(KWOSchoolApi::LearningMaterial);
    static constexpr const char *kNextLessonPath = KWOSchoolApi::path(KWOSchoolApi::RecentLesson);
    static constexpr const char *kOfficialAccountPath = KWOSchoolApi::path(KWOSchoolApi::WechatOfficeAccount);
    static constexpr const char *kTeacherWechatPath = KWOSchoolApi::path(KWOSchoolApi::AddTeacherWechat);
    static constexpr const char *kSwitchPath = KWOSchoolApi::path(KWOSchoolApi::SwitchStudent);
    static constexpr const char *kStudentListPath = KWOSchoolApi::path(KWOSchoolApi::StudentList);
    static constexpr const char *kDeviceInfoPath = KWOSchoolApi::path(KWOSchoolApi::UploadDeviceInfo);
    static constexpr int kDeviceInfoDelayMs = 2000;
    static constexpr int kMonitorModule = 18;
    // Pause between an accepted consent prompt and the SDK login.
    static constexpr int kPrivacyLoginDelayMs = 100;

    // center: the network centre to use; null takes the program's one.
    explicit MainWindow(QWidget *parent = nullptr, IKWONetworkCenter *center = nullptr);
    ~MainWindow() override;

    // Shutdown step: leaves a running live lesson and stops a replay.
    void release();
    void setCoverWidgetVisible(bool visible);
    void uploadDeviceInfo();
    void parseCourseList(const QJsonObject &data);
    void sendOnlineStatus(const QJsonObject &report);
    // Writes the lesson item's fields into the application properties.
    void resetLessonData(const QJsonObject &lesson);

    void getAllCourseData();
    void getCourseDetail(const QString &courseId);
    void getLearningMaterial(const QString &courseId);
    void getNextLessonData(const QString &courseId);
    void getWechatOfficeAccount();
    void addTeacherWechat(const QString &courseId);
    void switchStudent();

    // Parts for tests and for the program's own checks.
    CoverWidget *coverWidget() const { return m_coverWidget; }
    QStackedWidget *mainStack() const { return m_mainStack; }
    QStackedWidget *courseStack() const { return m_courseStack; }
    QWidget *noCourseLabel() const { return m_noCourseLabel; }
    AllCourseWidget *allCourseWidget() const { return m_allCourseWidget; }
    LessonWidget *lessonWidget() const { return m_lessonWidget; }
    TitleWidget *titleWidget() const { return m_titleWidget; }
    StudentSelectListWidget *studentListWidget() const { return m_studentListWidget; }
    DeviceTestWidget *deviceTestWidget() const { return m_deviceTestWidget; }
    KWOWebsocketManager *websocketManager() const { return m_websocketManager; }
    KWOPreloadManager *preloadManager() const { return m_preloadManager; }
    KWOResumeWatcher *resumeWatcher() const { return m_resumeWatcher; }
    // The browser plug-in, set up on the first call: the home screens show
    // no web page, so the browser engine starts with the first window that
    // does, or before it with warmUpWebPages. Null when KWO_WEB_PAGES is
    // "off": the windows then show no web page at all (for checking builds
    // in which the browser engine cannot run), and likewise when the
    // browser plug-in does not load.
    static constexpr const char *kWebPagesSetting = "KWO_WEB_PAGES";
    IKWOCefManager *cefManager();
    bool hasCefManager() const { return m_cefManager != nullptr; }
    // Starts the browser engine in the background (KWOCefWarmUp), so that
    // the first room does not start it on the way of the click; nothing
    // when web pages are off or the engine is already there. Once.
    void warmUpWebPages();
    KWOCefWarmUp *webWarmUp() const { return m_webWarmUp; }
    // With on, the engine warms up kWebWarmUpDelayMs after the first course
    // list is on screen (the program's start-up asks for it).
    void setWarmUpWebPagesOnHome(bool on) { m_warmUpOnHome = on; }
    static constexpr int kWebWarmUpDelayMs = 500;
    const QMap<QString, QJsonObject> &courseMap() const { return m_courseMap; }
    bool isRequestIdle() const { return m_requestIdle; }
    bool isNetworkOnline() const { return m_networkOnline; }
    // The live lesson's controller and classroom window, null until the
    // first live lesson; the consent prompt while it is open.
    LivingRoomController *livingController() const { return m_livingController; }
    LivingRoom *livingRoom() const { return m_livingRoom; }
    PromptDialog *promptDialog() const;
    // The replay's controller and window, null until the first replay.
    ReplayRoomController *replayController() const { return m_replayController; }
    ReplayRoom *replayRoom() const { return m_replayRoom; }
    bool isInRoom() const { return m_inRoom; }
    bool isPrivacyAccepted() const { return m_privacyAccepted; }
    // Message boxes of failed requests; tests answer them.
    QWidget *currentMessageBox() const { return m_messageBox; }

    // The device id of this machine (16 upper-case hexadecimal digits).
    static QString getCpuId();

signals:
    void signalDownloadFinished(const QJsonObject &info);
    void addDotSignal(const QString &et_event, const QString &value);

public slots:
    void slotLoginSuccess(QJsonObject result);
    void slotStudentSelected(QJsonObject studentInfo);
    void slotUserKickOff(QString errorCode);
    void slotSDKKickoff();
    void slotOnSystemWakeUp();
    void slotRefreshTokenFinished();
    void slotIPCClientDisconnect(int id);

    // The answers to the window's own requests, and their failures.
    void slotAnswered(int requestId, const QString &api, const QJsonObject &jsonObj);
    void slotFailed(int requestId, const QString &api, KWORequestsUnderWay::Failure why, int status);
    void slotHttpRequestError(QString urlPath, int errCode, QString requestUrl);
    // The network error of a request that got no HTTP answer; its
    // sglHttpRequestError (status 0) follows at once and names it.
    void slotHttpNetworkError(QString requestUrl, int networkError);
    void slotHttpTimeOut(QString api);
    // A failed or timed-out request of the operator, by its id: the course
    // request under way ends only by its own.
    void slotHttpError(QString api, QString errorMsg);
    void slotNetworkStatus(bool normal);
    void slotOnClosed(bool isClosed);
    void slotShowClosedDialog(bool closed = true);
    void slotShowStudentListWidget();
    // The student card closed without a pick: after "切换账号" the window
    // comes back with the current student.
    void slotStudentListLeft();
    void slotShowToast(const QString &text);
    void slotAddDot(const QString &et_event, const QString &value);
    void slotAddDot_Y(const QJsonObject &value);

    void slotCourseSelected(const QString &courseID);
    void slotReturn();
    void slotReceiveUpdateLesson(QJsonObject notice);

    void slotLivingClicked(const QJsonObject &lessonData);
    void slotBeforeSDKLogin(bool show);
    void slotShowPromptDialog(const QJsonObject &lessonData);
    void slotPrivacyWidgetResult(bool isAccept);
    void slotLivingInitResult(bool bSuccess);
    void slotLivingRoomClose(bool isExitApp);

    void slotReplayRoom(const QJsonObject &lessonData);
    void slotReplayInitResult(bool bSuccess);
    void slotReplayRoomClose(bool isExitApp);

    void slotDownloadFiles(const QJsonObject &fileJsonObject);
    void slotDownloadStop(const QJsonObject &info);
    void slotDownloadWait(QJsonObject info);
    void slotDownloadPasued(QJsonObject info);
    void slotDownloadProgress(QJsonObject info, int progress, QString downloadFileType);
    void slotDownloadFinished(bool bSucceed, QJsonObject info);
    void slotShowLearningFilesWidget(const QJsonObject &filesJsonObject);
    void slotShowFileSaveWidget();
    void showDeviceSettingWidget();
    void slotShowSwitchOpenglWidget();

protected:
    void customEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void initUi();
    // Loads the browser plug-in and gives it its settings; false when it
    // could not be loaded.
    bool initCefManager();
    void connectTitleBar(TitleWidget *title, bool homeTitle);
    void refreshCourseDetail();
    // Shows a modal warning and returns at once; the program quits when it
    // is answered with OK. No event loop of its own: it is opened from the
    // signals of requests, whose sender goes on after the slot.
    void warnThenQuit(const QString &title, const QString &text);
    void handleFailure(const QString &api, const QJsonObject &reply);
    // The answers of the course list, the course detail and the student
    // list, each the answer to the request under way.
    void takeCourseList(const QString &api, const QJsonObject &reply, int requestId);
    void takeCourseDetail(const QString &api, const QJsonObject &reply, int requestId);
    // The consent prompt's texts for the lesson being entered, from its
    // course's detail, then the prompt.
    void requestConsentTexts(const QString &courseId);
    void takeConsentTexts(const QString &api, const QJsonObject &reply);
    QJsonObject courseDetailBody(const QString &courseId);
    void takeStudentList(const QString &api, const QJsonObject &reply);
    void takeNextLesson(const QString &api, const QJsonObject &reply);
    void takeOfficialAccount(const QString &api, const QJsonObject &reply);
    void hideCover();
    // The course list or detail request under way has ended; a course list
    // a student switch asked for meanwhile is requested now.
    void courseRequestEnded();
    // The replay window, made once (it connects to the replay controller).
    void makeReplayRoom();
    // The classroom window reloads its web pages when it is open.
    void restoreRoomNetwork();
    // A room window was left: quit, or the home window again.
    void afterRoomLeft(QWidget *room, bool isExitApp);
    // The monitor's record of the lesson the student is in.
    QJsonObject onlineReport() const;

    IKWOCefManager *m_cefManager = nullptr;
    bool m_webPagesOffReported = false;
    KWOCefWarmUp *m_webWarmUp = nullptr;
    bool m_warmUpOnHome = false;
    // The consent prompt's texts by course, the lesson being entered, and
    // the course detail asked for its texts when neither had them.
    ConsentTexts m_consentTexts;
    QJsonObject m_livingLesson;
    int m_consentRequestId = 0;
    KWOWebsocketManager *m_websocketManager = nullptr;
    KWOPreloadManager *m_preloadManager = nullptr;
    KWOTokenOperater *m_tokenOperater = nullptr;
    KWOResumeWatcher *m_resumeWatcher = nullptr;
    IKWONetworkCenter *m_networkCenter = nullptr;
    IKWOHttpOperator *m_httpOperator = nullptr;
    IKWOResOperator *m_resOperator = nullptr;
    IKWONetworkDecetor *m_networkDetector = nullptr;
    LivingRoomController *m_livingController = nullptr;
    LivingRoom *m_livingRoom = nullptr;
    ReplayRoomController *m_replayController = nullptr;
    ReplayRoom *m_replayRoom = nullptr;
    QPointer<QWidget> m_promptDialog;
    QStackedWidget *m_mainStack = nullptr;
    CoverWidget *m_coverWidget = nullptr;
    QWidget *m_homePage = nullptr;
    QStackedWidget *m_courseStack = nullptr;
    TitleWidget *m_titleWidget = nullptr;
    QWidget *m_noCourseLabel = nullptr;
    AllCourseWidget *m_allCourseWidget = nullptr;
    int m_coursePageIndex = 0;
    QString m_courseId;
    bool m_detailCover = false;
    bool m_inRoom = false;
    LessonWidget *m_lessonWidget = nullptr;
    QJsonArray m_subjectList;
    QJsonArray m_userCourseList;
    QMap<QString, QJsonObject> m_courseMap;
    bool m_networkOnline = false;
    bool m_privacyAccepted = false;
    bool m_requestIdle = true;
    // A student switch was answered while a course request was under way:
    // the new student's course list follows that request.
    bool m_courseListAfterRequest = false;
    // The id of the course list or detail request under way (0: none).
    int m_courseRequestId = 0;
    // The last course list asked for and the student it was asked for: a
    // list is shown only as the answer to it, for that student.
    int m_listRequestId = 0;
    QString m_listStudentId;
    // The requests of the course page on screen (learning materials, the
    // teacher's WeChat): forgotten when the page is left or another course
    // is opened, so that a late answer fills no other course's page.
    QSet<int> m_pageRequests;
    // The other requests of the home window (student list, next lessons,
    // official account, device upload).
    QSet<int> m_homeRequests;
    // Every request of the window: it alone tells their answers and failures.
    KWORequestsUnderWay m_requests{nullptr, nullptr};
    // The last student switch asked for: only its answer sets the session
    // token (an earlier switch's late answer carries another student's).
    int m_switchRequestId = 0;
    bool m_websocketStarted = false;
    // Hidden behind the student card of "切换账号".
    bool m_hiddenForStudentSwitch = false;
    StudentSelectListWidget *m_studentListWidget = nullptr;
    DeviceTestWidget *m_deviceTestWidget = nullptr;
    QPointer<QWidget> m_messageBox;
    // The last request that failed without an HTTP answer, and its error.
    QString m_networkErrorUrl;
    int m_networkError = 0;
};
