// The main window's session: login result, student choice, kick-offs,
// token refresh after a resume and the monitor's lost connection.
#include "mainwindow/MainWindow.h"

#include "shell/DotbookHolder.h"
#include "mainwindow/MachineDot.h"
#include "common/AppPropertyKeys.h"
#include "common/JsonText.h"
#include "shell/KWOProgramObjects.h"
#include "services/KWOSchoolApiHeader.h"
#include "shell/KWOShutdownState.h"
#include "services/KWOTokenOperater.h"
#include "services/KWOWebsocketManager.h"

#include "home/AllCourseWidget.h"
#include <common/FileNameSanitizer.h>
#include <platform/KWOMachineInfo.h>
#include "course/LessonWidget.h"
#include "course/StudentSelectListWidget.h"
#include "home/TitleWidget.h"
#include <kwonetwork/IKWOHttpOperator.h>
#include <kwonetwork/IKWOResOperator.h>

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

namespace {
// A missing value, or one that is not a JSON string, a number for instance, comes back as an empty
// string.
QString text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

// Takes a JSON number or its text: 24, "24" and " 24 " all give 24. A missing key, a fraction or
// other text gives 0, so the caller cannot tell these from a real 0.
int integer(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isDouble())
        return value.toInt();
    bool ok = false;
    const int number = value.toString().trimmed().toInt(&ok);
    return ok ? number : 0;
}

// Removes the files (not folders, links are removed themselves) directly in folder.
void removeFilesIn(const QString &folder)
{
    // Without System and Hidden, entries with those attributes would be left out of the list and
    // stay on disk. An empty folder name means the current directory to QDir, so callers must rule
    // it out first.
    const QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries)
        QFile::remove(entry.absoluteFilePath());
}
} // namespace

QString MainWindow::getCpuId()
{
    return KWOMachineInfo::processorIdText();
}

// Keeps the login's values as application properties, then asks for the account's students by
// phone number. The session goes on in slotStudentSelected once a student is chosen.
void MainWindow::slotLoginSuccess(QJsonObject result)
{
    const QString ryId = text(result, "ry_id");
    const QString userId = text(result, "user_id");
    const QString token = text(result, "token");
    const QString phone = text(result, "phone_number");
    const QString refreshToken = text(result, "refreshToken");
    const QString deviceId = getCpuId();

    // UserId and PtkwozxswinUserId hold the account's id only until slotStudentSelected replaces
    // them with the student's. RyId and the tokens stay as they are set here.
    qApp->setProperty(kwo::appkey::RyId, ryId);
    qApp->setProperty(kwo::appkey::UserId, userId);
    qApp->setProperty(kwo::appkey::Token, token);
    qApp->setProperty(kwo::appkey::RefreshToken, refreshToken);
    qApp->setProperty(kwo::appkey::PhoneNumber, phone);
    qApp->setProperty(kwo::appkey::DeviceId, deviceId);
    qApp->setProperty(kwo::appkey::Ptkwozxswin, token);
    qApp->setProperty(kwo::appkey::PtkwozxswinUserId, userId);
    qApp->setProperty(kwo::appkey::SystemType, QStringLiteral("windows"));

    const QJsonObject header = KWOSchoolApiHeader::make();
    const QJsonObject body{{"phone", phone}};
    // Tokens and the phone number stay out of the log.
    qDebug() << "MainWindow::slotLoginSuccess"
             << "student list requested";
    // The request's id is kept so that slotFailed can drop it when the request fails.
    m_homeRequests.insert(m_requests.post(header, body, QLatin1String(kStudentListPath), QString()));
}

// Switches the whole window to one student: common request parameters, both title bars,
// application properties, avatar file, then the window itself. It runs for the first choice after
// login and again for a later switch, so values of the previous student must be overwritten, not
// just added to.
void MainWindow::slotStudentSelected(QJsonObject studentInfo)
{
    // Cleared first: slotStudentListLeft then does nothing if it comes later, and the window is
    // shown by this method alone.
    m_hiddenForStudentSwitch = false;
    const bool institution24 = studentInfo.contains(QStringLiteral("institutionId"))
                               && integer(studentInfo, "institutionId") == 24;
    // For institutionId 24, as number or text, the parameter is sent, the public flag is "1" and
    // the InstitutionId property 24. For 25 or no id the object is empty, the flag "0" and the
    // property -1.
    const QJsonObject commonParam = institution24 ? QJsonObject{{"institutionId", 24}} : QJsonObject();

    const QJsonObject fastCommon{{"appVersion", qApp->property(kwo::appkey::AppVersion).toString()},
                                 {"imei", qApp->property(kwo::appkey::DeviceId).toString()},
                                 {"osVersion", qApp->property(kwo::appkey::OSInfo).toString()},
                                 {"platform", "windows"},
                                 {"clientIp", qApp->property(kwo::appkey::ClientIp).toString()}};
    KWOProgramObjects::dotbookHolder()->SetPublicParam_Y(institution24 ? QStringLiteral("1") : QStringLiteral("0"),
                                                         fastCommon);
    m_httpOperator->setCommonParam(commonParam);
    qApp->setProperty(kwo::appkey::InstitutionId, institution24 ? 24 : -1);

    const QString truthName = text(studentInfo, "truthName");
    const QString userId = kwo::JsonText::of(studentInfo, "userId");
    const QString studentId = kwo::JsonText::of(studentInfo, "id");
    const QString institutionName = kwo::JsonText::of(studentInfo, "institutionName");
    const QString photoKey = StudentSelectListWidget::photoKeyOf(studentInfo);

    m_titleWidget->setUserName(truthName);
    m_titleWidget->setStudentPhoto(photoKey);
    // The lesson page has a title bar of its own, which must show the same student as the home
    // page's.
    if (TitleWidget *lessonTitle = m_lessonWidget->getTitleBar()) {
        lessonTitle->setUserName(truthName);
        lessonTitle->setStudentPhoto(photoKey);
    }

    qApp->setProperty(kwo::appkey::StudentName, truthName);
    qApp->setProperty(kwo::appkey::UserId, userId);
    qApp->setProperty(kwo::appkey::PtkwozxswinUserId, userId);
    qApp->setProperty(kwo::appkey::QvzStudentId, studentId);
    qApp->setProperty(kwo::appkey::InstitutionName, institutionName);

    const QString phone = text(studentInfo, "telphone");
    const QString avatarUrl = text(studentInfo, "path");
    qApp->setProperty(kwo::appkey::StudentPhone, phone);
    qApp->setProperty(kwo::appkey::StudentAvatar, avatarUrl);

    // The avatar of the chosen student is the login folder's only file.
    const QString loginDir = QDir::searchPaths(QStringLiteral("loginDir")).value(0);
    // This check guards removeFilesIn: with an empty path it would delete the files of the current
    // working directory.
    if (!loginDir.isEmpty()) {
        // The old picture goes even when no new one can be fetched, so a student without an avatar
        // does not keep the previous student's. mkpath then makes sure that the download has a
        // folder to write to.
        removeFilesIn(loginDir);
        QDir().mkpath(loginDir);
        const QString fileName = kwo::FileNameSanitizer::component(phone, kwo::FileNameSanitizer::ReplaceDots);
        if (!avatarUrl.isEmpty() && !fileName.isEmpty())
            m_resOperator->startDownload(QJsonObject{{"url", avatarUrl},
                                                     {"dest", loginDir + QLatin1Char('/') + fileName + ".png"},
                                                     {"maxBytes", IKWOResOperator::kPictureMaxBytes}});
    }

    // On a small screen the window takes the whole available area: with 1366 x 728 free it becomes
    // 1366 x 728. From a width of 1434 on, its size is left alone.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        if (available.width() < 1434)
            resize(available.width(), available.height());
    }
    show();

    // Comes after show(): a hidden widget gets its pending resize event when it is shown, and
    // resizeEvent lays out m_mainStack, whose geometry the cover copies.
    setCoverWidgetVisible(true);
    switchStudent();

    DotbookHolder *dots = KWOProgramObjects::dotbookHolder();
    dots->AddDot(
        QStringLiteral("KWOZXJSDZXZB_41"),
        QString::fromUtf8(QJsonDocument(QJsonObject{{"ryId", qApp->property(kwo::appkey::RyId).toString()}}).toJson()));
    dots->AddDot(QStringLiteral("KWOZXJSDZXZB_109"), machineDotValue());

    // Started once per window. A later student choice passes this block by and leaves the
    // connection as it is.
    if (!m_websocketStarted && m_websocketManager) {
        m_websocketManager->start(QJsonObject{{"userName", truthName}});
        m_websocketStarted = true;
    }

    m_httpOperator->setCommonHeader(QJsonObject{{"appVersion", qApp->property(kwo::appkey::AppVersion).toString()},
                                                {"brand", qApp->property(kwo::appkey::OSInfo).toString()},
                                                {"platform", "windows"},
                                                {"osVersion", qApp->property(kwo::appkey::OSInfo).toString()},
                                                {"appName", "kwoStudentApp"},
                                                {"qvzStudentId", studentId}});

    QTimer::singleShot(kDeviceInfoDelayMs, Qt::PreciseTimer, this, &MainWindow::uploadDeviceInfo);
}

// Code 1003 tells the user that the account was logged in on another device; any other code is
// reported as an expired token. The call returns at once, and the program ends when the box is
// answered with OK.
void MainWindow::slotUserKickOff(QString errorCode)
{
    const QString message = errorCode == QLatin1String("1003") ? QStringLiteral("当前账号在其他设备上登录,请重新登录")
                                                               : QStringLiteral("token过期,请重新登录!");
    warnThenQuit(QStringLiteral("登录失效"), message);
}

void MainWindow::slotSDKKickoff()
{
    qDebug() << "MainWindow::slotSDKKickoff";
    // Set before exit() so that the flag already stands when the event loop ends and the shutdown
    // code runs.
    KWOShutdownState::setKickOffExit(true);
    QCoreApplication::exit(0);
}

void MainWindow::slotOnSystemWakeUp()
{
    qDebug() << "MainWindow::slotOnSystemWakeUp";
    // Made at the first resume and reused after that. Connecting again at each resume would run
    // slotRefreshTokenFinished several times for one answer.
    if (!m_tokenOperater) {
        m_tokenOperater = new KWOTokenOperater(this);
        connect(m_tokenOperater, &KWOTokenOperater::signalRefreshTokenFinished, this,
                &MainWindow::slotRefreshTokenFinished);
    }
    m_tokenOperater->requestRefreshToken();
}

void MainWindow::slotRefreshTokenFinished()
{
    qDebug() << "MainWindow::slotRefreshTokenFinished";
    // Both steps wait for the refresh to finish instead of running straight from
    // slotOnSystemWakeUp.
    uploadDeviceInfo();
    restoreRoomNetwork();
}

void MainWindow::slotIPCClientDisconnect(int id)
{
    // Other modules' lost connections are ignored here; only the monitor's is passed on.
    if (id != kMonitorModule)
        return;
    // A dead monitor is started again after a growing pause; a replaced one
    // is left alone.
    if (m_websocketManager)
        m_websocketManager->slotMonitorConnectionLost();
}
