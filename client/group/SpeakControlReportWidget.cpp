/*
 * Runs a two-step request chain from one button. A click hides the widget and posts a check; a
 * successful answer posts the request for the reasons, and a successful answer to that sends the
 * stored info out with the reasons added. Each step keeps the id of its request, and an answer is
 * used only when its id matches, so an older one changes nothing. Kick-off codes leave by their
 * own signal at either step.
 */
#include "group/SpeakControlReportWidget.h"

#include "common/AppPropertyKeys.h"
#include "group/GroupReportRequests.h"
#include "group/GroupRoomPictures.h"

#include "interactions/CardResources.h"
#include "lesson/ClassroomValues.h"

#include <QBoxLayout>
#include <QDebug>
#include <QPushButton>

using namespace groupreport;
using classroom::prop;

SpeakControlReportWidget::SpeakControlReportWidget(QWidget *parent)
    : QWidget(parent)
{
    // Both outcomes of every request come back through these two slots, matched there by request
    // id.
    connect(&m_http, &KWORequestsUnderWay::answered, this, &SpeakControlReportWidget::slotAnswered);
    connect(&m_http, &KWORequestsUnderWay::failed, this, &SpeakControlReportWidget::slotFailed);
    kwogroup::ensureGroupRoomPictures();
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    resize(292, 254);

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("report"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    m_panel->resize(size());
    // An alpha of 3 out of 255 leaves the panel almost fully transparent, so the video below stays
    // visible.
    m_panel->setStyleSheet(QStringLiteral("QWidget#report{background-color:rgba(255,255,255,3);border-radius:22px;}"));

    m_button = new QPushButton(QStringLiteral("举报"), m_panel);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setFixedSize(77, 42);
    m_button->setIcon(QIcon(QStringLiteral("imageDir:/groupRoom/subtract.png")));
    m_button->setIconSize(QSize(20, 20));
    m_button->setStyleSheet(
        QStringLiteral("QPushButton{background:rgba(0, 0, 0, 0.7);font-size:19px;color: #FFFFFF;border-radius:21px;}"));

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch();
    row->addWidget(m_button);
    row->addStretch();
    auto *column = new QVBoxLayout(m_panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch();
    column->addLayout(row);
    column->addStretch();

    connect(m_button, &QPushButton::clicked, this, &SpeakControlReportWidget::onReportBtnClicked);
}

// Replaces the whole speaker info. An empty object switches the chain off: a click then still
// hides the widget but posts nothing.
void SpeakControlReportWidget::setInfo(const QJsonObject &info)
{
    m_info = info;
}

void SpeakControlReportWidget::onReportBtnClicked()
{
    // Hidden before the request goes out, so the button cannot be clicked again while the check is
    // under way. Nothing in this class shows the widget again; that is up to its user.
    hide();
    httpCheckReportStudent();
}

void SpeakControlReportWidget::httpCheckReportStudent()
{
    if (m_info.isEmpty())
        return;
    // The property values are read at click time, so the body carries the lesson as it is now, not
    // as it was when the widget was built.
    const QJsonObject body{{"qvzStudentId", prop(kwo::appkey::QvzStudentId)},
                           {"courseId", prop(kwo::appkey::CourseId)},
                           {"diyLessonId", prop(kwo::appkey::DiyLessonId)},
                           {"lessonId", prop(kwo::appkey::LessonId)},
                           {"reportQvzStudentId", m_info.value("qvzStudentId").toVariant().toString()}};
    logRequest("SpeakControlReportWidget::httpCheckReportStudent", kCheckPath, body);
    m_checkId = m_http.post(body, QString::fromLatin1(kCheckPath));
}

// Second step, reached only from a successful check. The request takes no parameters, so the body
// is empty.
void SpeakControlReportWidget::httpGetReportType()
{
    const QJsonObject body;
    logRequest("SpeakControlReportWidget::httpGetReportType", kTypesPath, body);
    m_typesId = m_http.post(body, QString::fromLatin1(kTypesPath));
}

// Moves the chain on. An answer that matches neither pending id falls through both blocks without
// effect.
void SpeakControlReportWidget::slotAnswered(int requestId, const QString &api, const QJsonObject &jsonObj)
{
    Q_UNUSED(api)
    const QString errorCode = jsonObj.value(QStringLiteral("errorCode")).toVariant().toString();
    if (requestId == m_typesId) {
        logReply("SpeakControlReportWidget::slotAnswered", jsonObj);
        // Cleared before the signals go out, so a receiver already sees the reasons request as no
        // longer pending.
        m_typesId = -1;
        if (succeeded(jsonObj)) {
            // The info may have been emptied while the request was under way; without a speaker
            // there is nothing to report.
            if (m_info.isEmpty())
                return;
            // The additions go into a copy, so m_info stays as setInfo left it and the next click
            // starts from the plain info.
            QJsonObject info = m_info;
            info.insert(QStringLiteral("reportInfo"), jsonObj);
            info.insert(QStringLiteral("speakMode"), true);
            emit signalShowReportWidget(info);
            emit popupReportWidget();
        } else if (KWORequestsUnderWay::isKickOffCode(errorCode)) {
            emit signalUserKickOff(errorCode);
        }
        return;
    }
    if (requestId == m_checkId) {
        logReply("SpeakControlReportWidget::slotAnswered", jsonObj);
        m_checkId = -1;
        // The order matters: a kick-off code is signalled as such even when the reply also has a
        // failMsg, and only other failures with a text become a toast. A failed reasons request
        // shows no toast.
        if (succeeded(jsonObj))
            httpGetReportType();
        else if (KWORequestsUnderWay::isKickOffCode(errorCode))
            emit signalUserKickOff(errorCode);
        else if (!jsonObj.value(QStringLiteral("failMsg")).toVariant().toString().isEmpty())
            emit signalShowToast(jsonObj.value(QStringLiteral("failMsg")).toVariant().toString());
    }
}

// Failures of the check and the reasons are not shown; the next click starts
// the chain again.
void SpeakControlReportWidget::slotFailed(int requestId, const QString &api, KWORequestsUnderWay::Failure why,
                                          int status)
{
    qWarning() << "SpeakControlReportWidget::slotFailed" << api << why << status;
    // Only the id that failed is cleared, so the failure of an older request leaves a newer one
    // pending.
    if (requestId == m_typesId)
        m_typesId = -1;
    if (requestId == m_checkId)
        m_checkId = -1;
}

void SpeakControlReportWidget::paintEvent(QPaintEvent *)
{
    kwocards::paintStyledBackground(this);
}

void SpeakControlReportWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_panel)
        m_panel->resize(size());
}
