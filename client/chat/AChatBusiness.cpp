/*
 * Sends the student's chat texts to the room and turns what comes back into lines of the list. A
 * sent text is shown at once and queued in m_pending; its entry leaves the queue when the room's
 * copy arrives, when the SDK reports a failure or when its deadline passes, and in the last two
 * cases notSent() gives the text back or marks the line. Copies are matched to entries by order,
 * not by text, so the queue must stay in sending order. setChatWidgets() and attachRoom() set this
 * up, and detachRoom() drops what is still waiting.
 */
#include "chat/AChatBusiness.h"

#include "chat/AChatItemWidget.h"
#include "chat/AChatListWidget.h"
#include "chat/AChatOperateWidget.h"
#include "lesson/ClassroomDot.h"
#include "chat/ChatTextTags.h"
#include "common/AppPropertyKeys.h"

#include "widgets/AToastWidget.h"
#include <calyx/CSDKManager.h>

#include <QCoreApplication>
#include <QDebug>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

namespace {

// Line roles of the list.
enum LineRole { OwnLine = 1, LecturerLine = 2, TutorLine = 3, MemberLine = 4 };

// The type is -1 before attachRoom() and after detachRoom(); that counts as no overlay, so toasts
// then follow the panel rules.
bool isOverlay(int listType)
{
    return listType == 0 || listType == 2;
}

// At most maxLength UTF-16 units, never half a character; a cut text ends
// with an ellipsis.
QString bounded(const QString &text, int maxLength)
{
    if (text.size() <= maxLength)
        return text;
    // The ellipsis comes on top of the kept units: with a limit of 500, a text of 501 units
    // becomes 500 units and the ellipsis. If unit 499 is the first half of a surrogate pair, 499
    // units are kept. maxLength must be at least 1, since the unit before the cut is read.
    int keep = maxLength;
    if (text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep) + QChar(0x2026);
}

} // namespace

AChatBusiness::AChatBusiness(QObject *parent)
    : QObject(parent)
    , m_cooldownTimer(new QTimer(this))
    , m_hideTimer(new QTimer(this))
    , m_sendBoundTimer(new QTimer(this))
{
    connect(m_cooldownTimer, SIGNAL(timeout()), this, SLOT(popoutIntervalChanged()));
    connect(m_hideTimer, SIGNAL(timeout()), this, SLOT(hideTimeout()));
    // The bound timer fires once and is set again by armSendBound() for whichever line is then the
    // oldest. The cooldown timer repeats instead, one tick for each second counted down.
    m_sendBoundTimer->setSingleShot(true);
    connect(m_sendBoundTimer, &QTimer::timeout, this, &AChatBusiness::sendBoundPassed);
}

// m_toast is a QPointer, so it is null if the widget the toast was laid on has already destroyed
// it, and deleting null does nothing. The timers go with their parent, this object.
AChatBusiness::~AChatBusiness()
{
    // The toast is the chat's own, wherever it was laid.
    delete m_toast.data();
}

void AChatBusiness::setToastHost(QWidget *host)
{
    m_toastHost = host;
}

void AChatBusiness::setChatWidgets(AChatListWidget *list, AChatOperateWidget *bar)
{
    m_list = list;
    if (!bar)
        return;
    // Cuts whatever the earlier bar had connected to this object, so that a bar no longer in use
    // cannot send or raise toasts. The list has been replaced by now even when the bar passed is
    // null.
    if (m_bar && m_bar != bar)
        disconnect(m_bar, nullptr, this, nullptr);
    m_bar = bar;
    connect(bar, &AChatOperateWidget::sigHotButtonClicked, this, &AChatBusiness::onHotButtonClicked,
            Qt::UniqueConnection);
    connect(bar, &AChatOperateWidget::sigHotWordSend, this, &AChatBusiness::onHotWordSend, Qt::UniqueConnection);
    connect(bar, &AChatOperateWidget::sigFilterToggled, this, &AChatBusiness::onFilterToggled, Qt::UniqueConnection);
    connect(bar, &AChatOperateWidget::sigEnterSendMsg, this, &AChatBusiness::sendMessage, Qt::UniqueConnection);
    connect(bar, &AChatOperateWidget::sigToastTip, this, &AChatBusiness::showToastTip, Qt::UniqueConnection);
    connect(bar, &AChatOperateWidget::sigSendButtonClicked, this, &AChatBusiness::onSendButtonClicked,
            Qt::UniqueConnection);
    connect(bar, &AChatOperateWidget::sigAddDot, this, &AChatBusiness::sigAddDot, Qt::UniqueConnection);
}

// Expected before lines are added, since the list type and theme given here decide how
// addMessage() builds them. The own user id is what tells the student's own copies from the
// messages of others.
void AChatBusiness::attachRoom(int listType, int theme, const QString &ownUserId, const QString &ownName)
{
    CSDKManager *sdk = CSDKManager::GetSDKManagerInst();
    // A second attach replaces the first: every message still arrives once.
    disconnect(m_receiveConnection);
    disconnect(m_loginConnection);
    disconnect(m_sendFailedConnection);
    m_receiveConnection = connect(sdk, &CSDKManager::sigReceiveIMMsg, this, &AChatBusiness::slotReceiveIMMsg);
    m_sendFailedConnection = connect(sdk, &CSDKManager::sigIMMsgSendFailed, this, &AChatBusiness::slotIMMsgSendFailed);
    m_loginConnection = connect(sdk, &CSDKManager::sigLoginStatus, this, &AChatBusiness::on_connected,
                                Qt::QueuedConnection);
    m_listType = listType;
    m_theme = theme;
    m_ownUserId = ownUserId;
    m_ownName = ownName;
}

void AChatBusiness::detachRoom()
{
    disconnect(m_receiveConnection);
    disconnect(m_loginConnection);
    disconnect(m_sendFailedConnection);
    m_receiveConnection = {};
    m_loginConnection = {};
    m_sendFailedConnection = {};
    // Waiting lines are forgotten without a toast, and the bound timer stops with them. Dropping
    // the given-back texts keeps a copy that arrives in a later room from emptying the input
    // there.
    m_pending.clear();
    m_sendBoundTimer->stop();
    m_givenBackSent.clear();
    m_givenBackTyped.clear();
    if (m_list)
        m_list->clearMessages();
    if (m_bar) {
        m_bar->setInputDisabled(true);
        m_bar->clearInput();
    }
    m_ownName.clear();
    m_ownUserId.clear();
    m_listType = -1;
    m_theme = -1;
}

void AChatBusiness::clearMessages()
{
    if (m_list)
        m_list->clearMessages();
}

void AChatBusiness::setDiscussionEnabled(bool enabled, bool notify)
{
    if (m_bar)
        m_bar->setDiscussionEnabled(enabled);
    if (notify)
        showToastTip(enabled ? QStringLiteral("老师开启了讨论区") : QStringLiteral("老师关闭了讨论区，请认真听课"));
}

// Checks the cooldown first, then for blank text; a refused text starts no cooldown and leaves the
// input as it is. After that the order counts: the line is shown and queued before the SDK is
// called, so that a failure report finds its entry.
void AChatBusiness::sendMessage(QString text)
{
    if (m_cooldownTimer->isActive()) {
        showToastTip(QStringLiteral("消息发送过于频繁，请%1秒后再发").arg(m_cooldown));
        return;
    }
    if (text.trimmed().isEmpty()) {
        showToastTip(QStringLiteral("空消息不能发送哦~"));
        return;
    }
    m_cooldownTimer->start(1000);
    m_cooldown = CooldownSeconds;
    // Kept without the combo tag, because this is what notSent() puts back into the input.
    const QString typed = text;

    // A property that was never set reads as 0. A combo of 0 or 1 adds no tag, 3 turns "hi" into
    // "[liandui_3]hi", and 7 or more gives the 666 tag.
    const int combo = qApp->property(kwo::appkey::LocalCombo).toInt();
    if (combo >= 7)
        text.prepend(QStringLiteral("[liandui_666]"));
    else if (combo >= 2)
        text.prepend(QStringLiteral("[liandui_%1]").arg(combo));

    // Shown at once, marked as not yet sent until the room's copy comes.
    PendingLine entry{typed, text, QDeadlineTimer(m_sendBoundMs), nullptr};
    // The list shows the cut text, while the queue entry and the SDK get it whole. Without a list
    // there is no line, but the entry still waits for its copy.
    if (AChatItemWidget *line = addMessage(m_ownName, bounded(text, MaxShownTextLength), OwnLine)) {
        showOwnLine(line, bounded(text, MaxShownTextLength), pendingMark());
        entry.line = line;
    }
    m_pending.append(entry);
    // A new send ends the watch for a late copy of the text given back before.
    m_givenBackSent.clear();
    m_givenBackTyped.clear();
    armSendBound();

    CSDKManager *sdk = CSDKManager::GetSDKManagerInst();
    if (qApp->property(kwo::appkey::IsSpecialCourse).toBool())
        sdk->SendIMMsgToRoom(text);
    else
        sdk->SendIMMsg(text);
    if (m_bar)
        m_bar->clearInput();
}

QString AChatBusiness::pendingMark()
{
    return QStringLiteral("（发送中）");
}

QString AChatBusiness::notSentMark()
{
    return QStringLiteral("（未发出）");
}

void AChatBusiness::setSendBound(int ms)
{
    // Lines already sent keep the deadline they were queued with; the new bound holds from the
    // next send on.
    m_sendBoundMs = qMax(1, ms);
}

void AChatBusiness::armSendBound()
{
    if (m_pending.isEmpty()) {
        m_sendBoundTimer->stop();
        return;
    }
    // Waits for the oldest line only. With lines sent at 0 s and 5 s and a bound of 10 s, the
    // timer aims at 10 s; if the first copy arrives at 8 s, it is set to the 7 s left for the
    // second. A deadline already passed gives 0 and fires on the next turn of the event loop.
    m_sendBoundTimer->start(int(qMax<qint64>(0, m_pending.first().deadline.remainingTime())));
}

// A coarse QTimer may fire slightly early, so the deadline itself is asked, and an early call just
// sets the timer again. One call gives up one line at most.
void AChatBusiness::sendBoundPassed()
{
    // The oldest line waiting was not taken within the bound: the room will
    // not show it, whatever the connection's state.
    if (m_pending.isEmpty() || !m_pending.first().deadline.hasExpired()) {
        armSendBound();
        return;
    }
    qWarning() << "AChatBusiness: a chat line was not taken within" << m_sendBoundMs << "ms";
    const PendingLine entry = m_pending.takeFirst();
    notSent(entry);
    armSendBound();
}

void AChatBusiness::showOwnLine(AChatItemWidget *line, const QString &text, const QString &mark)
{
    bool pictures = false;
    // The text is escaped in here, so the mark has to be added afterwards or its span would show
    // as plain text. The whole line is then rebuilt, which is also how a mark is removed.
    QString html = replaceEmojiTags(text, pictures);
    if (!mark.isEmpty())
        html += QStringLiteral("<span style=\"color:#999999;\">%1</span>").arg(mark);
    line->setMessage(m_ownName, html, OwnLine, m_listType, m_theme);
}

// The entry must already be out of m_pending, as both callers see to, so that a later copy or
// report is not matched to it again.
void AChatBusiness::notSent(const PendingLine &entry)
{
    // It did not go out: sending it again is no repeat.
    m_cooldownTimer->stop();
    m_cooldown = 0;
    // The student may send it again without typing it again; what was typed
    // meanwhile stays, and a line that cannot go back into the input stays
    // on the list, marked as not sent.
    QTextEdit *edit = m_bar ? m_bar->textEdit() : nullptr;
    if (edit && edit->toPlainText().isEmpty()) {
        delete entry.line.data();
        // The typed text goes back, not the sent one: sending it again adds the tag for the combo
        // of that moment, where "[liandui_3]hi" put back would be tagged twice.
        edit->setPlainText(entry.typed);
        edit->moveCursor(QTextCursor::End);
        // Two texts are remembered: the sent one to recognise a late copy, the typed one to see
        // whether the input is still untouched.
        m_givenBackSent = entry.sent;
        m_givenBackTyped = entry.typed;
    } else if (entry.line) {
        showOwnLine(entry.line, bounded(entry.sent, MaxShownTextLength), notSentMark());
    }
    showToastTip(notSentText());
}

QString AChatBusiness::notSentText()
{
    return QStringLiteral("网络不稳定，消息未发出");
}

void AChatBusiness::slotIMMsgSendFailed()
{
    // Only the chat that sent the line answers for it: the report is of the
    // line sent last.
    if (m_pending.isEmpty())
        return;
    qWarning() << "AChatBusiness: a chat line was not sent";
    // Taken from the end, unlike in sendBoundPassed(), where the oldest line is the one given up.
    const PendingLine entry = m_pending.takeLast();
    notSent(entry);
    armSendBound();
}

void AChatBusiness::popoutIntervalChanged()
{
    // Counts 5, 4, 3, 2, 1 and stops at 0 on the fifth tick, which opens sending again. The toast
    // in sendMessage() shows the value in between.
    --m_cooldown;
    if (m_cooldown <= 0) {
        m_cooldown = 0;
        m_cooldownTimer->stop();
    }
}

void AChatBusiness::onSendButtonClicked(QString strText)
{
    sendMessage(strText);
    emit sigAddDot(QStringLiteral("KWOZXJSDZXZB_165"), classroomDotValue());
}

void AChatBusiness::onHotWordSend(QString strHotWord)
{
    sendMessage(strHotWord);
}

void AChatBusiness::onHotButtonClicked()
{
    emit sigAddDot(QStringLiteral("KWOZXJSDZXZB_164"), classroomDotValue());
}

void AChatBusiness::onFilterToggled(bool checked)
{
    // Lines already in the list are not touched; the filter takes effect in slotReceiveIMMsg(), as
    // messages arrive.
    emit sigAddDot(QStringLiteral("KWOZXJSDZXZB_166"),
                   classroomDotValue({{QStringLiteral("status"), checked ? 1 : 2}}));
    showToastTip(checked ? QStringLiteral("已切换为只看老师") : QStringLiteral("已切换为查看全班"));
}

void AChatBusiness::on_connected(int statu)
{
    Q_UNUSED(statu);
}

void AChatBusiness::slotReceiveIMMsg(QVariant msg)
{
    if (msg.userType() != qMetaTypeId<CMessageInfo>()) {
        qWarning() << "Message convert failed!";
        return;
    }
    const CMessageInfo info = msg.value<CMessageInfo>();
    // Cut for showing only. The comparison with m_givenBackSent below takes the full text, since
    // that one is kept whole.
    const QString text = bounded(info.text, MaxShownTextLength);
    if (info.userId == m_ownUserId) {
        if (!m_pending.isEmpty()) {
            // The room took the oldest line waiting: its mark goes.
            const PendingLine entry = m_pending.takeFirst();
            armSendBound();
            // The line may be gone by now, removed as the oldest or by clearMessages(); the copy
            // is then added as a new line further down.
            if (entry.line) {
                showOwnLine(entry.line, text, QString());
                return;
            }
        } else if (!m_givenBackSent.isEmpty() && info.text == m_givenBackSent) {
            // A line given up went after all: its text, left untouched in
            // the input, would go twice.
            QTextEdit *edit = m_bar ? m_bar->textEdit() : nullptr;
            if (edit && edit->toPlainText() == m_givenBackTyped)
                edit->clear();
            m_givenBackSent.clear();
            m_givenBackTyped.clear();
        }
        addMessage(m_ownName, text, OwnLine);
        return;
    }
    int role = MemberLine;
    switch (info.role) {
    case 11:
        role = LecturerLine;
        break;
    case 13:
        role = TutorLine;
        break;
    case 12:
        // The filter drops members' messages here for good: switching it off does not bring them
        // back. An unknown role is logged and shown as a member's, whatever the filter says.
        if (m_bar && m_bar->isFilterChecked())
            return;
        break;
    default:
        qWarning() << "Unknown type:" << info.role;
        break;
    }
    addMessage(bounded(info.userName, MaxShownNameLength), text, role);
}

AChatItemWidget *AChatBusiness::addMessage(const QString &name, const QString &text, int role)
{
    if (!m_list)
        return nullptr;
    // Checked before the new line goes in: at 201 lines the oldest leaves and the new one makes
    // 201 again.
    if (m_list->messageCount() > MaxLines)
        m_list->removeOldest();
    // Everything but the emoji pictures is escaped: a message shows as text.
    bool pictures = false;
    const QString html = replaceEmojiTags(text, pictures);
    auto *line = new AChatItemWidget(m_list);
    // The width must be set before setMessage(), which sizes the bubble's view by it.
    if (isOverlay(m_listType))
        line->setFixedWidth(m_list->width());
    line->setMessage(name, html, role, m_listType, m_theme);
    m_list->addChatItem(line);
    if (isOverlay(m_listType)) {
        m_list->setVisible(true);
        // Starting a running timer restarts it, so the delay counts from the newest line.
        m_hideTimer->start(HideDelayMs);
    }
    return line;
}

void AChatBusiness::hideTimeout()
{
    if (m_listType == 0 && m_list)
        m_list->hide();
}

void AChatBusiness::showToastTip(QString text)
{
    // Stored first, so that lastToastText() also covers a text that only goes up as
    // signalShowToast.
    m_lastToast = text;
    if (!m_toast)
        m_toast = new AToastWidget(nullptr);
    if (isOverlay(m_listType)) {
        // Both overlay types lay the toast over the whole host. (A child
        // placed at the host's global position would land off the host.)
        if (m_toastHost) {
            m_toast->setParentWidget(m_toastHost);
            m_toast->setGeometry(0, 0, m_toastHost->width(), m_toastHost->height());
        }
    } else if (qApp->property(kwo::appkey::IsSpecialCourse).toBool()) {
        emit signalShowToast(text);
        return;
    } else if (m_list) {
        m_toast->setParentWidget(m_list);
        m_toast->setGeometry(m_list->rect());
    }
    m_toast->showToast(text);
    // A toast with nowhere to lie would open a window of its own.
    if (m_toast->parentWidget())
        m_toast->show();
}
