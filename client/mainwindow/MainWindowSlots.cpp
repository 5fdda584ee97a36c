// The main window's small slots: loading cover, dots, failed requests,
// network state, quitting, toasts, the page switches, downloads and the
// device settings.
#include "mainwindow/MainWindow.h"

#include "mainwindow/CoverWidget.h"
#include "shell/DotbookHolder.h"
#include "mainwindow/FileSaveWidget.h"
#include "shell/KWOProgramObjects.h"
#include "shell/KWORenderChoice.h"
#include "shell/KWOShutdownState.h"
#include "common/AppPropertyKeys.h"

#include "widgets/AMaskPopWidget.h"
#include "widgets/AToastWidget.h"
#include "course/LessonWidget.h"
#include "devicetest/DeviceTestWidget.h"
#include "course/StudentSelectListWidget.h"
#include "home/TitleWidget.h"
#include <kwonetwork/IKWOResOperator.h>

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QMessageBox>
#include <QMetaEnum>
#include <QNetworkReply>
#include <QResizeEvent>
#include <QScreen>
#include <QFileInfo>
#include <QStackedWidget>

void MainWindow::setCoverWidgetVisible(bool visible)
{
    qDebug() << "MainWindow::setCoverWidgetVisible"
             << "isVisible ===" << visible;
    // The geometry is taken over only when the cover appears; while it is up, resizeEvent keeps it
    // in line with the stack.
    if (visible)
        m_coverWidget->setGeometry(m_mainStack->geometry());
    m_coverWidget->setLoadingVisible(visible);
}

void MainWindow::slotAddDot(const QString &et_event, const QString &value)
{
    KWOProgramObjects::dotbookHolder()->AddDot(et_event, value);
}

void MainWindow::slotAddDot_Y(const QJsonObject &value)
{
    KWOProgramObjects::dotbookHolder()->AddDot_Y(value);
}

// Shows the message without blocking: the caller goes on at once, and the program ends only when
// OK is pressed. Code after a call must therefore expect the window to be still alive.
void MainWindow::warnThenQuit(const QString &title, const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
    // The box lives on the heap because it outlasts this method; closing it also deletes it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Server text is shown as it is, never as markup.
    box->setTextFormat(Qt::PlainText);
    box->setDefaultButton(QMessageBox::NoButton);
    box->setWindowModality(Qt::ApplicationModal);
    connect(box, &QDialog::finished, this, [this](int answer) {
        if (answer == QMessageBox::Ok)
            slotOnClosed(true);
    });
    m_messageBox = box;
    box->show();
}

void MainWindow::slotHttpNetworkError(QString requestUrl, int networkError)
{
    // Only noted here. slotHttpRequestError uses it to name the cause, so this signal has to come
    // before the request's error signal; a newer error replaces an older one.
    m_networkErrorUrl = requestUrl;
    m_networkError = networkError;
}

void MainWindow::slotHttpRequestError(QString urlPath, int errCode, QString requestUrl)
{
    Q_UNUSED(urlPath)
    // Status 0: no HTTP answer came; the network error says what failed.
    QString error = QStringLiteral("errcode ==") + QString::number(errCode);
    // The noted error counts only when there was no HTTP status and it belongs to the same URL.
    // Status 500 gives "errcode ==500"; status 0 with a noted value of 1 gives the text with
    // ConnectionRefusedError. A value without a name is shown as its number.
    if (errCode == 0 && !m_networkErrorUrl.isEmpty() && m_networkErrorUrl == requestUrl) {
        const char *name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(m_networkError);
        error = QStringLiteral("网络错误 ==") + (name ? QString::fromLatin1(name) : QString::number(m_networkError));
    }
    // Dropped whether it was used or not, so that it cannot explain a later failure of the same
    // URL.
    m_networkErrorUrl.clear();
    qDebug().noquote() << "MainWindow::slotHttpRequestError" << error;
    // In a room the failure is only logged: the box would lead to quitting the program in the
    // middle of a lesson.
    if (!m_inRoom)
        slotHttpError(requestUrl, error);
}

void MainWindow::slotHttpTimeOut(QString api)
{
    qDebug() << "MainWindow::slotHttpTimeOut"
             << "time out api ===" << api;
    // The cover goes in either case, or it would go on blocking the window; only the box is held
    // back in a room.
    hideCover();
    if (!m_inRoom)
        slotHttpError(api, QStringLiteral("接口超时"));
}

// A failure's box is shown by the error and time-out signals of the
// operator; here the window's own requests end.
void MainWindow::slotFailed(int requestId, const QString &api, KWORequestsUnderWay::Failure why, int status)
{
    qDebug() << "MainWindow::slotFailed" << api << why << status;
    // An id of 0 means that no consent request is waiting, so a failure reported with id 0 must
    // not match it. This test comes before the time-out branch, so a time-out ends the consent
    // request as well.
    if (requestId != 0 && requestId == m_consentRequestId) {
        // Without its course's texts the lesson is not entered (a late
        // answer finds no request waiting), and the next try asks again.
        m_consentRequestId = 0;
        hideCover();
        // Texts that could not be fetched are handled like a refused consent.
        slotPrivacyWidgetResult(false);
        return;
    }
    // The id stays in m_pageRequests and m_homeRequests, so a late answer is still recognised.
    // Only the course request's waiting state ends.
    if (why == KWORequestsUnderWay::Failure::TimedOut) {
        // Its answer may still come.
        if (requestId != 0 && requestId == m_courseRequestId)
            courseRequestEnded();
        return;
    }
    // The id can be in either set; removing one that is not there does nothing.
    m_pageRequests.remove(requestId);
    m_homeRequests.remove(requestId);
    if (requestId == 0 || requestId != m_courseRequestId)
        return;
    // With m_courseListAfterRequest set, the cover stays up for the step that follows. The flag is
    // read before courseRequestEnded runs.
    if (!m_courseListAfterRequest)
        hideCover();
    courseRequestEnded();
}

void MainWindow::slotHttpError(QString api, QString errorMsg)
{
    // A failed device report must not cost the user the session, since the box's OK ends the
    // program. The path is searched for inside the text because callers may pass a full URL.
    if (api.contains(QLatin1String(kDeviceInfoPath)))
        return;
    warnThenQuit(QStringLiteral("接口错误"), api + QStringLiteral(":") + errorMsg);
}

void MainWindow::slotOnClosed(bool isClosed)
{
    qDebug() << "MainWindow::slotOnClosed"
             << "isClosed  ==" << isClosed;
    if (isClosed)
        QCoreApplication::exit(0);
}

// Asks in a mask as large as the window. exec() blocks here in its own event loop, so the popup
// can live on the stack; any result but 1 keeps the program running.
void MainWindow::slotShowClosedDialog(bool closed)
{
    Q_UNUSED(closed)
    AMaskPopWidget popup(this);
    popup.move(0, 0);
    popup.setFixedSize(size());
    popup.setText(QStringLiteral("你确定要退出“棠溪课堂”吗？"));
    popup.setPopType(1);
    popup.setButtonText(QStringLiteral("退出"));
    m_messageBox = &popup;
    if (popup.exec() == 1) {
        qDebug() << "MainWindow::slotOnClosed"
                 << "isClosed  ==" << true;
        QCoreApplication::exit(0);
    }
}

void MainWindow::slotShowStudentListWidget()
{
    if (!m_studentListWidget)
        return;
    m_studentListWidget->show();
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // Centred after show(), because a widget without a set size gets its final one only then.
        // On a 1920 wide screen a 400 wide list starts at x = 760.
        m_studentListWidget->move((area.width() - m_studentListWidget->width()) / 2,
                                  (area.height() - m_studentListWidget->height()) / 2);
    }
    // Remembers that the window is hidden only for the choice: slotStudentListLeft shows it again
    // if the list is left, while slotStudentSelected clears the flag and shows it itself.
    m_hiddenForStudentSwitch = true;
    hide();
}

void MainWindow::slotStudentListLeft()
{
    if (!m_hiddenForStudentSwitch)
        return;
    m_hiddenForStudentSwitch = false;
    show();
}

void MainWindow::slotShowToast(const QString &text)
{
    AToastWidget::showOver(this, text);
}

void MainWindow::slotNetworkStatus(bool normal)
{
    // Repeated reports of the same state end here, so restoreRoomNetwork runs only on a change
    // from offline to online.
    if (normal == m_networkOnline)
        return;
    m_networkOnline = normal;
    qApp->setProperty(kwo::appkey::NetworkStatus, normal);
    // isVisible() is false while another page of the stack or a hidden window covers the lesson
    // page; the change then goes to the home page's stack.
    const bool lessonPage = m_lessonWidget && m_lessonWidget->isVisible();
    if (normal) {
        if (lessonPage)
            m_lessonWidget->setPage(0);
        else
            m_courseStack->setCurrentIndex(m_coursePageIndex);
        restoreRoomNetwork();
    } else {
        if (lessonPage) {
            m_lessonWidget->setPage(1);
        } else {
            // m_coursePageIndex is not touched, so the online branch can go back to the page it
            // names.
            m_noCourseLabel->setStyleSheet(QStringLiteral("border-image:url(:/images/networkerror.png);"));
            m_courseStack->setCurrentIndex(1);
        }
    }
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A resize event can come while the window has no stack yet.
    if (!m_mainStack)
        return;
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->availableGeometry().width() : 0;
    // A window narrower than the available screen gets a margin: 1434 x 800 gives a stack of 1421
    // x 787 at (6, 6), which leaves 7 pixels right and below. At full width, or without a screen,
    // the stack fills the window.
    if (screenWidth > width()) {
        m_mainStack->move(6, 6);
        m_mainStack->resize(event->size() - QSize(13, 13));
    } else {
        m_mainStack->move(0, 0);
        m_mainStack->resize(event->size());
    }
    if (m_coverWidget)
        m_coverWidget->setGeometry(m_mainStack->geometry());
}

void MainWindow::slotCourseSelected(const QString &courseID)
{
    // One course request at a time: a second click is ignored until m_requestIdle is set again.
    // The flag goes down before getCourseDetail starts the request.
    if (!m_requestIdle)
        return;
    m_requestIdle = false;
    setCoverWidgetVisible(true);
    m_detailCover = true;
    m_courseId = courseID;
    getCourseDetail(courseID);
}

void MainWindow::slotReturn()
{
    // A return signal that comes when the lesson page is no longer current must not clear requests
    // or report the event again.
    if (m_mainStack->currentWidget() != m_lessonWidget)
        return;
    // The page's answers still under way have no page to fill any more.
    m_pageRequests.clear();
    m_mainStack->setCurrentIndex(0);
    KWOProgramObjects::dotbookHolder()->AddDot(
        QStringLiteral("KWOZXJSDZXZB_55"),
        QString::fromUtf8(QJsonDocument(QJsonObject{{"ryId", qApp->property(kwo::appkey::RyId).toString()}}).toJson()));
}

void MainWindow::slotDownloadFiles(const QJsonObject &fileJsonObject)
{
    m_resOperator->startDownload(fileJsonObject);
}

void MainWindow::slotDownloadStop(const QJsonObject &info)
{
    m_resOperator->stopDownload(info);
}

void MainWindow::slotDownloadWait(QJsonObject info)
{
    // Downloads without an "id", such as the avatar started in slotStudentSelected, do not belong
    // to the lesson page. The paused and progress slots follow the same rule.
    if (info.contains(QStringLiteral("id")) && m_lessonWidget)
        m_lessonWidget->onDownloadWait(info);
}

void MainWindow::slotDownloadPasued(QJsonObject info)
{
    if (info.contains(QStringLiteral("id")) && m_lessonWidget)
        m_lessonWidget->onDownloadPaused(info);
}

void MainWindow::slotDownloadProgress(QJsonObject info, int progress, QString downloadFileType)
{
    if (info.contains(QStringLiteral("id")) && m_lessonWidget)
        m_lessonWidget->onDownloadProgress(info, progress, downloadFileType);
}

void MainWindow::slotDownloadFinished(bool bSucceed, QJsonObject info)
{
    qDebug() << "MainWindow::slotDownloadFinished" << info.value(QStringLiteral("dest")).toString();
    // Sent for each successful download, with or without an "id", before the result is handed to a
    // page.
    if (bSucceed)
        emit signalDownloadFinished(info);
    // Going through QVariant lets a numeric id count too: 42 becomes "42", where toString() on the
    // JSON value would give an empty text.
    const QString id = info.value(QStringLiteral("id")).toVariant().toString();
    if (!id.isEmpty() && m_lessonWidget) {
        m_lessonWidget->onDownloadFinished(bSucceed, info);
        return;
    }
    TitleWidget *lessonTitle = m_lessonWidget ? m_lessonWidget->getTitleBar() : nullptr;
    if (info.value(QStringLiteral("orcode")).toBool() && m_titleWidget && lessonTitle) {
        const QString dest = info.value(QStringLiteral("dest")).toString();
        m_titleWidget->setOfficialAccountsImage(dest);
        lessonTitle->setOfficialAccountsImage(dest);
        // Both bars get the picture, but the popup opens only over the one on screen.
        for (TitleWidget *title : {m_titleWidget, lessonTitle}) {
            if (title->isVisible())
                title->showOfficialAccountsPopup();
        }
    }
}

void MainWindow::slotShowLearningFilesWidget(const QJsonObject &filesJsonObject)
{
    if (m_lessonWidget)
        m_lessonWidget->setLearningFiles(filesJsonObject);
}

void MainWindow::slotShowFileSaveWidget()
{
    auto *dialog = new FileSaveWidget(this);
    // The course page on screen stores its next downloads in the new folder.
    connect(dialog, &FileSaveWidget::folderChanged, m_lessonWidget, &LessonWidget::setLearningFolder);
    // The dialog is placed in screen coordinates: with the window at x = 100 and 1434 wide, a 400
    // wide dialog starts at 100 + 517 = 617.
    const QPoint corner = mapToGlobal(QPoint(0, 0));
    dialog->move(corner + QPoint((width() - dialog->width()) / 2, (height() - dialog->height()) / 2));
    dialog->show();
    dialog->activateWindow();
    dialog->setFocus();
}

void MainWindow::showDeviceSettingWidget()
{
    const QString value = QString::fromUtf8(
        QJsonDocument(QJsonObject{{"ryid", qApp->property(kwo::appkey::RyId).toString()}})
            .toJson(QJsonDocument::Compact));
    emit addDotSignal(QStringLiteral("KWOZXJSDZXZB_42"), value);
    const QPoint corner = mapToGlobal(QPoint(0, 0));
    // The same widget is used again each time, so it is centred anew in case the main window was
    // moved or resized.
    m_deviceTestWidget->move(
        corner + QPoint((width() - m_deviceTestWidget->width()) / 2, (height() - m_deviceTestWidget->height()) / 2));
    m_deviceTestWidget->show();
}

void MainWindow::slotShowSwitchOpenglWidget()
{
    const int render = qApp->property(kwo::appkey::OpenglRender).toInt();
    qDebug() << "MainWindow::slotShowSwitchOpenglWidget"
             << "openglRender ==" << render;
    // 0 means the device cannot switch, so only a toast is shown. Otherwise the modes alternate: 1
    // is changed to 2, and any other value to 1.
    if (render == 0) {
        slotShowToast(QStringLiteral("该设备不支持性能模式"));
        return;
    }
    const QString question = render == 1 ? QStringLiteral("切换到性能模式客户端会重启,确认切换吗?")
                                         : QStringLiteral("切换到兼容模式客户端会重启,确认切换吗?");
    const int next = render == 1 ? 2 : 1;
    AMaskPopWidget popup(this);
    popup.move(0, 0);
    popup.setFixedSize(size());
    popup.setText(question);
    popup.setSubText(QStringLiteral("兼容模式仅适用于低配置显卡"));
    popup.setPopType(1);
    popup.setButtonText(QStringLiteral("确认"));
    m_messageBox = &popup;
    // Nothing has been written up to here, so declining leaves the present mode in place.
    if (popup.exec() != 1)
        return;
    // The render-choice file the start-up read (registered as "configDir").
    const QString file = QDir::searchPaths(QStringLiteral("configDir")).value(0);
    // The registered entry names the file itself, while KWORenderChoice is given its folder. The
    // choice is written before exit() because it takes effect at the next start-up.
    if (!file.isEmpty())
        KWORenderChoice(QFileInfo(file).path()).write(next);
    KWOShutdownState::setKickOffExit(true);
    QCoreApplication::exit(0);
}
