/*
 * Shows one web page at a time in a browser view and answers the calls that page makes. setUrl
 * creates the view or navigates the existing one; showLoading, called after it, covers the view
 * until the load has ended and a minimum time has passed. The page asks for data by method name,
 * and the reply goes back through the bridge as a message. An answer to save is first posted to
 * the school API, and its outcome returns to the page the same way. m_url also tells homework from
 * other pages, so closeWeb, which clears it, must come after whatever reads it.
 */
#include "interactions/AWebInteractWidget.h"

#include "widgets/ALoadingPage.h"
#include "kwocef/IKWOCef.h"
#include "interactions/InteractParameters.h"
#include "interactions/LessonGold.h"
#include "interactions/NativeDataMessage.h"
#include "interactions/WebPageBridge.h"
#include "common/AppPropertyKeys.h"

#include <kwonetwork/IKWOHttpOperator.h>
#include <kwonetwork/KWONetworkCenter.h>

#include "services/KWOSchoolApi.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonDocument>
#include <QLayout>
#include <QTimer>
#include <QVariant>

#include <utility>

namespace {
const char *const kHomeworkPath = "push_homework";
const char *const kAnswerSavePath = KWOSchoolApi::path(KWOSchoolApi::AnswerSave);
} // namespace

AWebInteractWidget::AWebInteractWidget(IKWOCefManager *manager, QWidget *parent)
    : ABaseWebWidget(parent)
    , m_bridge(new WebPageBridge(manager, QStringLiteral("AWebInteractWidget"), this))
    , m_loadingEndTimer(new QTimer(this))
    , m_loadingControlsTimer(new QTimer(this))
{
    // Both timers fire once per showLoading. This one sets the least time the loading page stays
    // up, the other how long a load may take before the loading page shows its controls.
    m_loadingEndTimer->setSingleShot(true);
    m_loadingEndTimer->setInterval(kLoadingEndMs);
    connect(m_loadingEndTimer, &QTimer::timeout, this, &AWebInteractWidget::slotLoadingEndTimerOut);
    m_loadingControlsTimer->setSingleShot(true);
    m_loadingControlsTimer->setInterval(kLoadingControlsMs);
    connect(m_loadingControlsTimer, &QTimer::timeout, this, &AWebInteractWidget::slotShowLoadingUiTimerOut);
    // Built at once, so that a page asking before any setParaData still gets a set of parameters.
    m_paraData = InteractParameters::buildParaData();
    connect(&m_http, &KWORequestsUnderWay::answered, this, &AWebInteractWidget::slotAnswered);
    connect(&m_http, &KWORequestsUnderWay::failed, this, &AWebInteractWidget::slotFailed);
}

// The bridge, a child, gives the view back to the browser manager.
AWebInteractWidget::~AWebInteractWidget() = default;

// Null until the bridge has made a view, so the methods here test the result before using it.
IKWOCef *AWebInteractWidget::view() const
{
    return m_bridge->view();
}

// A page that is already open is not told of the change; it gets the new map when it next calls
// onParaData or getPushWorkParameters.
void AWebInteractWidget::setParaData(const QVariantMap &paraData)
{
    m_paraData = InteractParameters::buildParaData(paraData);
}

void AWebInteractWidget::setUrl(const QString &url)
{
    qInfo() << "AWebInteractWidget::setUrl" << url;
    m_url = url;
    // State first, navigation second: a loading signal raised by the navigation must already find
    // Asked, and messages held for the earlier address must not reach the new page.
    m_navigation = Navigation::Asked;
    m_heldMessages.clear();
    if (IKWOCef *current = view())
        current->navigateToUrl(url);
    else
        initWebView();
}

void AWebInteractWidget::initWebView()
{
    IKWOCef *created = m_bridge->prepareView(m_url, this, [this](IKWOCef *view) {
        // The view's signals are reached through its QObject, hence the connections by text: a
        // signature that does not match shows up only as a run-time warning, not as a build error.
        QObject *object = view->getObject();
        connect(object, SIGNAL(signalInvokeMethodNotify(QString, QVariantList)), this,
                SLOT(slotInvokeMethodNotify(QString, QVariantList)));
        connect(object, SIGNAL(signalLoadingStateChanged(bool, bool, bool)), this,
                SLOT(slotLoadingStateChanged(bool, bool, bool)));
    });
    // Without a view no loading page is made either, which is why its users test m_loadingPage for
    // null. As long as there is no view, each setUrl tries again.
    if (!created)
        return;
    m_loadingPage = new ALoadingPage(this);
    m_loadingPage->hide();
    connect(m_loadingPage, &ALoadingPage::sigCloseButtonClicked, this, &AWebInteractWidget::slotClose);
    connect(m_loadingPage, &ALoadingPage::sigRefreshButtonClicked, this, &AWebInteractWidget::slotRefresh);
    if (layout())
        layout()->addWidget(m_loadingPage);
}

void AWebInteractWidget::setPreloadDir(const QString &urlFilter, const QString &localPath, const QString &identifier)
{
    m_bridge->setPreloadDir(urlFilter, localPath, identifier);
}

void AWebInteractWidget::showLoading()
{
    // The loading page is made along with the view; before that, this call only shows the window.
    if (m_loadingPage) {
        m_loadingPage->setControlsVisible(false);
        m_loadingPage->show();
        if (IKWOCef *current = view())
            current->getWidget()->hide();
        // Starting a running timer begins its interval anew, so a repeated call counts both times
        // from now.
        m_loadingEndTimer->start();
        m_loadingControlsTimer->start();
    }
    show();
}

void AWebInteractWidget::invokeWebMethod(const QJsonObject &message)
{
    m_bridge->invokeWebMethod(message);
}

void AWebInteractWidget::invokeWhenLoaded(const QJsonObject &message)
{
    // Also true before the first setUrl, since m_navigation starts as Loaded: the message then
    // goes straight to the bridge.
    if (m_navigation == Navigation::Loaded) {
        invokeWebMethod(message);
        return;
    }
    // The newest message is the one refused: with eight held, a ninth is logged and dropped, and
    // the eight keep their order.
    if (m_heldMessages.size() >= kMaxHeldMessages) {
        qWarning() << "AWebInteractWidget::invokeWhenLoaded: the page is still loading, dropped:"
                   << message.value(QStringLiteral("action")).toString();
        return;
    }
    qInfo() << "AWebInteractWidget::invokeWhenLoaded: held until the page has loaded:"
            << message.value(QStringLiteral("action")).toString();
    m_heldMessages.append(message);
}

void AWebInteractWidget::reload()
{
    qInfo() << "AWebInteractWidget::reload";
    if (IKWOCef *current = view())
        current->reload();
}

// Leaves m_navigation and m_heldMessages alone, so a page still loading gets its held messages
// even though the window is hidden. Clearing m_url makes isHomework false from here on.
void AWebInteractWidget::closeWeb()
{
    m_loaded = false;
    m_url.clear();
    m_loadingEndTimer->stop();
    m_loadingControlsTimer->stop();
    hide();
}

void AWebInteractWidget::showPage()
{
    if (!m_loadingPage)
        return;
    m_loadingPage->hide();
    if (IKWOCef *current = view())
        current->getWidget()->show();
}

void AWebInteractWidget::slotLoadingStateChanged(bool isLoading, bool, bool)
{
    // A load that ends after 800 ms finds the 2000 ms timer still running and stays covered until
    // slotLoadingEndTimerOut; one that ends after 3500 ms is uncovered here.
    if (!isLoading && !m_loadingEndTimer->isActive())
        showPage();
    m_loaded = !isLoading;
    if (isLoading) {
        // Suppose page B is asked for while A still loads: A's end finds Asked and sends nothing,
        // B's start moves to Loading, and B's end releases the messages. A later reload leaves the
        // state at Loaded.
        if (m_navigation == Navigation::Asked)
            m_navigation = Navigation::Loading;
        return;
    }
    if (m_navigation != Navigation::Loading)
        return;
    m_navigation = Navigation::Loaded;
    // The member list is emptied before the first send, so a call that comes back into this object
    // meanwhile cannot change the list being walked.
    const QList<QJsonObject> held = std::exchange(m_heldMessages, {});
    for (const QJsonObject &message : held)
        invokeWebMethod(message);
}

void AWebInteractWidget::slotLoadStart() {}
void AWebInteractWidget::slotLoadEnd(int) {}
void AWebInteractWidget::slotLoadError(int, QString, QString) {}

// When the load has not ended yet nothing happens here; its end then shows the page, as this timer
// is no longer active.
void AWebInteractWidget::slotLoadingEndTimerOut()
{
    qInfo() << "AWebInteractWidget::slotLoadingEndTimerOut";
    if (m_loaded)
        showPage();
}

// May also fire after the page was uncovered, as showPage does not stop the timer. showLoading
// hides the controls again before the loading page is next shown.
void AWebInteractWidget::slotShowLoadingUiTimerOut()
{
    qInfo() << "AWebInteractWidget::slotShowLoadingUiTimerOut";
    if (m_loadingPage)
        m_loadingPage->setControlsVisible(true);
}

bool AWebInteractWidget::isHomework() const
{
    return m_url.contains(QLatin1String(kHomeworkPath));
}

// The ids are read from the application properties at the moment of the event; one that is not set
// goes out as an empty text.
void AWebInteractWidget::addHomeworkDot(const QString &event)
{
    const QJsonObject value{{"courseId", qApp->property(kwo::appkey::CourseId).toString()},
                            {"diyLessonId", qApp->property(kwo::appkey::DiyLessonId).toString()},
                            {"qvzStudentId", qApp->property(kwo::appkey::QvzStudentId).toString()},
                            {"tutorId", qApp->property(kwo::appkey::TutorId).toString()}};
    emit sigAddDot(event, NativeDataMessage::toJsonText(value));
}

void AWebInteractWidget::slotClose()
{
    qInfo() << "AWebInteractWidget::slotClose";
    // Has to precede closeWeb, after which the address is empty and the homework check fails.
    if (isHomework())
        addHomeworkDot(QStringLiteral("KWOZXJSDZXZB_145"));
    closeWeb();
}

// The loading timers are not started again: once the end timer has run out, the page is uncovered
// as soon as the reload ends.
void AWebInteractWidget::slotRefresh()
{
    qInfo() << "AWebInteractWidget::slotRefresh";
    if (isHomework())
        addHomeworkDot(QStringLiteral("KWOZXJSDZXZB_146"));
    if (IKWOCef *current = view())
        current->reload();
}

QString AWebInteractWidget::goldPageKey() const
{
    // A game's exercise log id; a page without one counts by its address.
    const QVariantMap pageData = m_paraData.value(QStringLiteral("pageData")).toMap();
    // Without a pageData map the lookup yields an empty text, which selects the address.
    const QString logId = pageData.value(QStringLiteral("logId")).toString();
    return logId.isEmpty() ? m_url : logId;
}

void AWebInteractWidget::slotInvokeMethodNotify(const QString &method, const QVariantList &arguments)
{
    // Arguments may hold what the student answered: only their number is logged.
    qInfo() << "AWebInteractWidget::slotInvokeMethodNotify" << method << arguments.size();
    // The page pulls its data: each request is answered by a message of its own name. A method not
    // listed here is logged and otherwise ignored.
    if (method == QLatin1String("onParaData")) {
        invokeWebMethod(NativeDataMessage::make(QStringLiteral("paraData"), QJsonObject::fromVariantMap(m_paraData)));
    } else if (method == QLatin1String("getPushWorkParameters")) {
        invokeWebMethod(
            NativeDataMessage::make(QStringLiteral("pushWorkParameters"), QJsonObject::fromVariantMap(m_paraData)));
    } else if (method == QLatin1String("getNaPublicParameters")) {
        const QJsonObject message = NativeDataMessage::make(
            QStringLiteral("receiveNaPublicParameters"),
            InteractParameters::buildPublicParameters(InteractParameters::liveType()));
        qInfo() << "receiveNaPublicParameters:json:";
        invokeWebMethod(message);
    } else if (method == QLatin1String("getAnswerResult")) {
        QJsonObject object;
        // Arguments that cannot be parsed save nothing, but a parsed object without requestParam
        // is still posted, with an empty body.
        if (NativeDataMessage::parseArgument(arguments, &object))
            answerSave(object.value(QStringLiteral("requestParam")).toObject());
    } else if (method == QLatin1String("onGameDiamonds")) {
        QJsonObject object;
        if (!NativeDataMessage::parseArgument(arguments, &object))
            return;
        LessonGold::addFromPage(NativeDataMessage::integer(object, QStringLiteral("coinsCount")), goldPageKey());
    } else if (method == QLatin1String("onClose")) {
        // The signal is decided on before closeWeb clears the address.
        if (isHomework())
            emit signalUpdateDiamonds();
        closeWeb();
    }
}

void AWebInteractWidget::setHttpOperator(IKWOHttpOperator *httpOperator)
{
    m_http.setOperator(httpOperator);
}

void AWebInteractWidget::answerSave(const QJsonObject &requestParam)
{
    if (!m_http.httpOperator())
        setHttpOperator(KWONetworkCenter::getInstance()->getIKWOHttpOperator());
    // The answer is the student's own input: the log names the request only.
    qInfo() << "AWebInteractWidget::answerSave" << kAnswerSavePath;
    // Only the answer to this window's latest save reaches the page.
    m_http.clear();
    m_http.post(requestParam, QLatin1String(kAnswerSavePath));
}

// The server's reply is handed on whole; judging whether the save succeeded is left to the page.
void AWebInteractWidget::slotAnswered(int requestId, const QString &api, const QJsonObject &jsonObj)
{
    Q_UNUSED(requestId)
    qInfo() << "AWebInteractWidget::slotAnswered" << api << "return";
    invokeWebMethod(NativeDataMessage::make(QStringLiteral("answerResult"), jsonObj));
}

// A save that failed, timed out or was answered with nothing the page can
// read reaches the page as a refused save, so that it stops waiting.
void AWebInteractWidget::slotFailed(int requestId, const QString &api, KWORequestsUnderWay::Failure why, int status)
{
    qWarning() << "AWebInteractWidget::slotFailed" << api << why << status;
    // Uses the message name of a successful save, so the page waits for one kind of message only;
    // the request id goes along as replayId.
    const QJsonObject refused{{"success", false}, {"replayId", requestId}, {"message", QStringLiteral("提交失败")}};
    invokeWebMethod(NativeDataMessage::make(QStringLiteral("answerResult"), refused));
}
