/*
 * Runs the dialog in which a student reports another one, from choosing a reason to the server's
 * answer. The six reason buttons begin hidden, so updateCheckBtnText() has to receive the list of
 * reasons before one can be picked, and setReportStudentId() has to come before submitting. A
 * picked button supplies m_reportType and enables the submit button. Submitting emits a dot,
 * starts the timeout and posts the report; an answer, a failure or the timeout then ends in
 * finish(), which closes the dialog.
 */
#include "group/ReportWidget.h"

#include "common/AppPropertyKeys.h"
#include "group/GroupReportRequests.h"
#include "group/GroupRoomPictures.h"

#include "interactions/CardResources.h"
#include "lesson/ClassroomValues.h"
#include "widgets/AToastWidget.h"

#include <QDebug>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>

using namespace groupreport;
using classroom::prop;

namespace {

// Trimming in progress: one flag for every dialog of the program.
bool g_trimming = false;

// One reason button: its default label, its width and its top-left corner inside the reasons
// panel. The height is 25 for each of them.
struct ReasonSlot
{
    const char *label;
    int width;
    QPoint position;
};

// The order matters, because entry i of the server's list goes to slot i. The slots form two
// columns at x = 114 and 310, with rows 49 pixels apart.
const ReasonSlot kReasonSlots[ReportWidget::ReasonCount] = {
    {"画面不文明", 116, QPoint(114, 0)},     {"画面行为违反课堂纪律", 206, QPoint(310, 0)},
    {"语音不文明", 116, QPoint(114, 49)},    {"语音环境音嘈杂", 152, QPoint(310, 49)},
    {"其他-画面相关", 145, QPoint(114, 98)}, {"其他-语音相关", 145, QPoint(310, 98)}};

const char *const kChecked = ":/images/radioChecked.png";
const char *const kUnchecked = ":/images/radioUnchecked.png";

const char *const kScrollBar =
    "QScrollBar:vertical{width:6px;background:#F2F2F2;border-radius:3px;margin:0px;}"
    "QScrollBar::handle:vertical{background:#D9D9D9;border-radius:3px;min-height:20px;}"
    "QScrollBar::handle:vertical:hover,QScrollBar::handle:vertical:pressed{background:#D9D9D9;}"
    "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0px;border:none;}"
    "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:none;}";

void setMark(QPushButton *button, const char *icon, int side)
{
    button->setIcon(QIcon(QString::fromLatin1(icon)));
    button->setIconSize(QSize(side, side));
}

} // namespace

ReportWidget::ReportWidget(QWidget *parent)
    : QWidget(parent)
{
    connect(&m_http, &KWORequestsUnderWay::answered, this, &ReportWidget::slotAnswered);
    connect(&m_http, &KWORequestsUnderWay::failed, this, &ReportWidget::slotFailed);
    kwogroup::ensureGroupRoomPictures();
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("report"));
    setFixedSize(570, 458);

    m_main = new QWidget(this);
    m_main->setObjectName(QStringLiteral("main"));
    m_main->setAttribute(Qt::WA_StyledBackground);
    m_main->resize(570, 458);
    m_main->setStyleSheet(
        QStringLiteral("QWidget#main{background:transparent;border-radius:16px;background-color:rgb(255,255,255);}"));

    auto *title = new QLabel(QStringLiteral("举报给学习师"), m_main);
    title->setGeometry(190, 27, 168, 34);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("QLabel{font-size:24px;color:rgb(0,0,0)}"));

    m_close = new QPushButton(m_main);
    m_close->setGeometry(520, 31, 15, 15);
    m_close->setStyleSheet(QStringLiteral("QPushButton{border-image:url(:/images/reportCloseBtn.png);}"));
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);

    auto *reasons = new QWidget(m_main);
    // The dialog itself has the same object name, but this panel's style sheet reaches only the
    // panel and its children.
    reasons->setObjectName(QStringLiteral("report"));
    reasons->setAttribute(Qt::WA_StyledBackground);
    reasons->setGeometry(0, 86, 570, 303);
    reasons->setStyleSheet(QStringLiteral(
        "QWidget#report{background:#FFFFFF;border-radius:16px;}QPushButton{background-color:rgb(255,255,255);"
        "border:none;background-position:left;font-size:18px;color:#555555;}"));
    for (const ReasonSlot &slot : kReasonSlots) {
        auto *button = new QPushButton(QString::fromUtf8(slot.label), reasons);
        button->setGeometry(QRect(slot.position, QSize(slot.width, 25)));
        button->setFocusPolicy(Qt::NoFocus);
        // Being checkable lets a second click on the same reason take the choice back. The buttons
        // are not in an exclusive group, so Qt does not uncheck one when another is clicked.
        button->setCheckable(true);
        setMark(button, kUnchecked, 16);
        // It becomes visible only when the reply has a valid entry for this slot.
        button->hide();
        connect(button, &QPushButton::clicked, this, &ReportWidget::slotGroupButtonClicked);
        m_reasons.append(button);
    }

    auto *box = new QWidget(reasons);
    box->setObjectName(QStringLiteral("edit"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setGeometry(60, 155, 450, 148);
    box->setStyleSheet(QStringLiteral("QWidget#edit{background-color:#E7E7E7;border-radius:8px;}"));

    m_edit = new QPlainTextEdit(box);
    m_edit->setObjectName(QStringLiteral("textEdit"));
    // The text field takes 120 of the box's 148 pixels, and the counter sits in the strip below
    // it.
    m_edit->setGeometry(0, 0, 450, 120);
    m_edit->setPlaceholderText(QStringLiteral("请告诉学习师举报理由（选填）"));
    QPalette palette = m_edit->palette();
    // The colour is set for each group, so the placeholder looks the same when the window is
    // inactive or the field disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::PlaceholderText, QColor(0xCC, 0xCC, 0xCC));
    m_edit->setPalette(palette);
    m_edit->setStyleSheet(
        QStringLiteral("QPlainTextEdit#textEdit{background-color:#E7E7E7;font-size:20px;border-top-left-radius:8px;"
                       "border-top-right-radius:8px;padding-left:12px;padding-top:8px;}"));
    m_edit->verticalScrollBar()->setStyleSheet(QString::fromLatin1(kScrollBar));
    connect(m_edit, &QPlainTextEdit::textChanged, this, &ReportWidget::slotTextEditChanged);

    m_counter = new QLabel(QStringLiteral("0/100"), box);
    QFont counterFont = m_counter->font();
    counterFont.setPixelSize(14);
    m_counter->setFont(counterFont);
    // The width is measured for the longest text the counter is meant to show, so the
    // right-aligned number does not get cut off. Its right edge ends 8 pixels inside the box.
    const int counterWidth = QFontMetrics(counterFont).horizontalAdvance(QStringLiteral("100/100"));
    m_counter->setGeometry(450 - counterWidth - 8, 120, counterWidth, 20);
    m_counter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_counter->setStyleSheet(QStringLiteral("QLabel{background:#E7E7E7;font-size:14px;color:#CCCCCC;}"));

    m_submit = new QPushButton(m_main);
    m_submit->setGeometry(240, 405, 94, 41);
    // No reason is chosen yet; slotGroupButtonClicked() enables the button.
    m_submit->setEnabled(false);
    m_submit->setStyleSheet(QStringLiteral(
        "QPushButton{background:transparent;border-image:url(imageDir:/groupRoom/submitDisabled.png);}"));
    connect(m_submit, &QPushButton::clicked, this, &ReportWidget::onSubmitBtnClicked);

    // The timer repeats, so it runs on until finish() stops it.
    m_reportTimer.setSingleShot(false);
    connect(&m_reportTimer, &QTimer::timeout, this, &ReportWidget::slotHttpTimeout);
}

void ReportWidget::updateCheckBtnText(const QJsonObject &reply)
{
    const QJsonValue data = reply.value(QStringLiteral("data"));
    if (!data.isArray()) {
        qDebug() << "ReportWidget::updateCheckBtnText data isn't QJsonArray";
        return;
    }
    const QJsonArray entries = data.toArray();
    // A list longer than the available buttons is refused as a whole: no button is changed or
    // shown.
    if (entries.size() > m_reasons.size())
        return;
    for (int i = 0; i < entries.size(); ++i) {
        if (!entries.at(i).isObject()) {
            qDebug() << "ReportWidget::updateCheckBtnText data isn't QJsonObject";
            // A bad entry leaves its own button untouched and does not shift the others. For a
            // list of object, number, object, buttons 0 and 2 are shown and button 1 stays hidden.
            continue;
        }
        QPushButton *button = m_reasons.value(i);
        if (!button) {
            qDebug() << "ReportWidget::updateCheckBtnText checkBox is nullptr";
            continue;
        }
        const QJsonObject entry = entries.at(i).toObject();
        const int type = classroom::countOf(entry.value(QStringLiteral("type")));
        // The type comes from the entry and not from its position, so the server may send the
        // reasons in any order.
        if (type >= 1 && type <= ReasonCount)
            button->setProperty("type", type);
        else
            qDebug() << "ReportWidget::updateCheckBtnText type is invalid";
        // Going through QVariant also accepts a message sent as a number. An empty or missing one
        // keeps the default label from kReasonSlots.
        const QString message = entry.value(QStringLiteral("message")).toVariant().toString();
        if (!message.isEmpty())
            button->setText(message);
        button->show();
    }
}

void ReportWidget::setReportStudentId(const QString &id)
{
    m_studentId = id;
}

void ReportWidget::setSpeakMode(bool speakMode)
{
    // The mode changes only the dot sent on submitting; the report body is the same in both modes.
    m_speakMode = speakMode;
}

void ReportWidget::slotGroupButtonClicked()
{
    // The slot works on the button that sent the signal, so a direct call, which has no sender,
    // does nothing.
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!button || !m_reasons.contains(button))
        return;
    m_reportType = button->property("type").toInt();
    if (!m_submit->isEnabled())
        m_submit->setEnabled(true);
    setMark(button, kChecked, 16);
    // A click toggles the button before this slot runs, so isChecked() is already the new state.
    // Clicking the chosen reason again therefore shows the unchecked mark.
    if (m_selected == button)
        setMark(button, button->isChecked() ? kChecked : kUnchecked, 18);
    else if (m_selected)
        setMark(m_selected, kUnchecked, 18);
    m_selected = button;
    m_submit->setStyleSheet(
        button->isChecked() ? QStringLiteral("QPushButton{border-image:url(imageDir:/groupRoom/submitEnabled.png)}")
                            : QStringLiteral("QPushButton{border-image:url(imageDir:/groupRoom/submitDisabled.png)}"));
    // This has the last word on the submit button: choosing a reason enables it, and taking the
    // same reason back disables it.
    m_submit->setEnabled(button->isChecked());
}

void ReportWidget::slotTextEditChanged()
{
    // The size counts UTF-16 units, so a single emoji can use up two.
    if (!g_trimming && m_edit->toPlainText().size() > TextLimit) {
        // Each deletion below emits textChanged and would call this slot again in the middle of
        // the loop, so the signal is disconnected until the trimming is done.
        disconnect(m_edit, &QPlainTextEdit::textChanged, this, &ReportWidget::slotTextEditChanged);
        g_trimming = true;
        QTextCursor cursor = m_edit->textCursor();
        // Characters are removed from the end of the text, not from where the student typed.
        // Pasting into the middle of a full text keeps the pasted part and loses the tail.
        // textCursor() returns a copy, so moving it does not move the visible cursor.
        cursor.movePosition(QTextCursor::End);
        while (g_trimming && m_edit->toPlainText().size() > TextLimit) {
            cursor.clearSelection();
            const int before = m_edit->toPlainText().size();
            cursor.deletePreviousChar();
            // Without this check the loop would never end if a deletion had no effect.
            if (m_edit->toPlainText().size() >= before)
                break; // nothing left that can be deleted
        }
        AToastWidget::showOver(this, QStringLiteral("不可超过100个字符哦"));
        g_trimming = false;
        connect(m_edit, &QPlainTextEdit::textChanged, this, &ReportWidget::slotTextEditChanged);
    }
    // The counter is set after the trimming, because the deletions did not trigger this slot. It
    // therefore shows the final length.
    m_counter->setText(QStringLiteral("%1/100").arg(m_edit->toPlainText().size()));
}

void ReportWidget::onSubmitBtnClicked()
{
    QJsonObject value{{"courseId", prop(kwo::appkey::CourseId)},
                      {"diyLessonId", prop(kwo::appkey::DiyLessonId)},
                      {"reportType", m_reportType}};
    // The two modes identify the case differently: speaking mode adds the hand log and the
    // student's own id, the other mode only "ryid". The event name below follows the same switch.
    if (m_speakMode) {
        value.insert(QStringLiteral("handLogId"), prop(kwo::appkey::HandLogId));
        value.insert(QStringLiteral("qvzStudentId"), prop(kwo::appkey::QvzStudentId));
    } else {
        value.insert(QStringLiteral("ryid"), prop(kwo::appkey::RyId));
    }
    emit sigAddDot(m_speakMode ? QStringLiteral("KWOZXJSDZXZB_103") : QStringLiteral("KWOZXJSDZXZB_91"),
                   QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact)));
    // The timer starts before the request is posted, so however soon the answer comes, finish()
    // finds it running and can stop it.
    m_reportTimer.start(ReportTimeoutMs);
    httpReort();
}

void ReportWidget::httpReort()
{
    // Two students appear here: "qvzStudentId" is the one using the program, and
    // "reportQvzStudentId" is the one set through setReportStudentId(). "assistantId" is filled
    // from the TutorId property. The reason text is sent as typed and may be empty.
    const QJsonObject body{
        {"assistantId", prop(kwo::appkey::TutorId)}, {"qvzStudentId", prop(kwo::appkey::QvzStudentId)},
        {"courseId", prop(kwo::appkey::CourseId)},   {"diyLessonId", prop(kwo::appkey::DiyLessonId)},
        {"lessonId", prop(kwo::appkey::LessonId)},   {"classId", prop(kwo::appkey::ClassId)},
        {"reportQvzStudentId", m_studentId},         {"reportType", m_reportType},
        {"reportReason", m_edit->toPlainText()}};
    logRequest("ReportWidget::httpReort", kReportPath, body);
    m_http.post(body, QString::fromLatin1(kReportPath));
}

void ReportWidget::finish()
{
    close();
    // Left running, the timer would fire again and close a dialog that had been reopened since.
    m_reportTimer.stop();
}

void ReportWidget::slotHttpTimeout()
{
    // The student gets no message on a timeout, only the log does. The request itself is not
    // cancelled here.
    qDebug() << "submit report timeout!";
    finish();
}

void ReportWidget::slotAnswered(int requestId, const QString &api, const QJsonObject &jsonObj)
{
    Q_UNUSED(requestId)
    Q_UNUSED(api)
    logReply("ReportWidget::slotAnswered", jsonObj);
    if (succeeded(jsonObj)) {
        emit signalShowToast(QStringLiteral("举报成功"));
    } else {
        // The code may come as a number or as text; through QVariant both become text for the
        // comparison.
        const QString errorCode = jsonObj.value(QStringLiteral("errorCode")).toVariant().toString();
        // A kick-off does not end the handling: a failure message in the same reply is still shown
        // and the dialog still closes.
        if (KWORequestsUnderWay::isKickOffCode(errorCode))
            emit signalUserKickOff(errorCode);
        const QString failMsg = jsonObj.value(QStringLiteral("failMsg")).toVariant().toString();
        // A refused report without a message closes the dialog silently.
        if (!failMsg.isEmpty())
            emit signalShowToast(failMsg);
    }
    finish();
}

// Only a report's own failure ends the dialog; the typed reason stays when
// another request of the program fails.
void ReportWidget::slotFailed(int requestId, const QString &api, KWORequestsUnderWay::Failure why, int status)
{
    Q_UNUSED(requestId)
    qWarning() << "ReportWidget::slotFailed" << api << why << status;
    // A failed request closes the dialog as an answer does, but without a toast.
    finish();
}

void ReportWidget::paintEvent(QPaintEvent *)
{
    kwocards::paintStyledBackground(this);
}

void ReportWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The white panel keeps its size and is centred in the dialog. At the fixed size of 570 by 458
    // both offsets are 0.
    if (m_main)
        m_main->move((width() - 570) / 2, (height() - 458) / 2);
}
