#pragma once

#include "chat/AChatListWidget.h"
#include "chat/AChatOperateWidget.h"

#include "widgets/AToastWidget.h"

#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

class AChatItemWidget;
class QTimer;
class QWidget;

// The chat of one room layout: joins the layout's message list and input bar
// to the SDK bridge's chat. It decides whether a text may be sent (not empty,
// at most one send every 5 s), puts the answer-combo tag in front, sends it
// to the room, and turns every message the bridge delivers (the student's own
// included) into a line of the list, with the sender's role and the filter
// that shows only the teachers. Replays feed their recorded messages into
// slotReceiveIMMsg. The list keeps at most 201 lines.
//
// List types (chosen by the layout): 0 overlay over the video (the list shows
// on every new line and hides 6 s later, toasts cover the toast host), 1 side
// panel (toasts cover the list, or go up as signalShowToast in a special
// course), 2 like 0, 3 like 1.
// Theme: 0 dark background, 1 light.
class AChatBusiness : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxLines = 200;
    static constexpr int CooldownSeconds = 5;
    static constexpr int HideDelayMs = 6000;
    // What another member sends is shown up to this many characters (our own
    // input holds far less); the rest is cut and marked with an ellipsis.
    static constexpr int MaxShownTextLength = 500;
    static constexpr int MaxShownNameLength = 64;

    explicit AChatBusiness(QObject *parent = nullptr);
    ~AChatBusiness() override;

    // Neither is owned: the layout owns them. A repeated call connects the
    // bar's signals once; a different bar takes the place of the earlier one
    // (a null bar keeps the earlier one).
    void setToastHost(QWidget *host);
    void setChatWidgets(AChatListWidget *list, AChatOperateWidget *bar);
    // Starts receiving the bridge's chat for the student with that id and
    // name; a second call replaces the first.
    void attachRoom(int listType, int theme, const QString &ownUserId, const QString &ownName);
    // Stops receiving, clears the list, greys and clears the input.
    void detachRoom();
    void clearMessages();
    // Input page or mute notice; with notify, a toast tells the student.
    void setDiscussionEnabled(bool enabled, bool notify);

    AChatListWidget *chatList() const { return m_list; }
    AChatOperateWidget *chatOperateWidget() const { return m_bar; }
    int cooldownSeconds() const { return m_cooldown; }
    bool isAttached() const { return m_receiveConnection; }
    // The chat's own toast; null until the first toast.
    AToastWidget *toast() const { return m_toast; }
    // The text of the last toast shown (or sent up as signalShowToast).
    QString lastToastText() const { return m_lastToast; }

    // Sends the text when it may go out (reached from Return, the send button
    // and the hot words); a refused text only shows a toast. A sent line
    // shows at once as an own line marked as not yet sent, until the room's
    // copy of it comes back. A line the signalling does not take, or whose
    // copy does not come back within the send bound (a broker that hangs or
    // stalls takes nothing, whatever the connection's state), is told by a
    // toast; its text comes back into the input, the cursor at its end, when
    // the input is empty (the line then leaves the list), else the line stays
    // on the list marked as not sent.
    void sendMessage(QString text);
    // The text a toast gives for a line that did not go out.
    static QString notSentText();
    // The mark behind a line not yet taken by the room.
    static QString pendingMark();
    // After a line that did not go out and stays on the list, since the input
    // already holds another line given back or what the student typed.
    static QString notSentMark();
    // How long a sent line may wait for the room's copy (tests shorten it).
    static constexpr int DefaultSendBoundMs = 10000;
    void setSendBound(int ms);
    int sendBound() const { return m_sendBoundMs; }
    // Lines sent and not yet taken, oldest first.
    int pendingCount() const { return m_pending.size(); }
    // Shows a toast where the list type lays it (see above).
    void showToastTip(QString text);

signals:
    void sigAddDot(QString et_event, QString value);
    void signalShowToast(QString text);

public slots:
    void slotReceiveIMMsg(QVariant msg);
    void slotIMMsgSendFailed();
    void on_connected(int statu);
    void onHotButtonClicked();
    void onHotWordSend(QString strHotWord);
    void onFilterToggled(bool checked);
    void onSendButtonClicked(QString strText);
    void popoutIntervalChanged();
    void hideTimeout();

private slots:
    void sendBoundPassed();

private:
    struct PendingLine
    {
        QString typed; // as the student typed it
        QString sent;  // as it went out, combo tag included
        QDeadlineTimer deadline;
        QPointer<AChatItemWidget> line;
    };
    AChatItemWidget *addMessage(const QString &name, const QString &text, int role);
    // The own line with a mark after it (none once the room took it).
    void showOwnLine(AChatItemWidget *line, const QString &text, const QString &mark);
    // Tells the student, and gives the line's text back or marks it.
    void notSent(const PendingLine &entry);
    void armSendBound();

    QPointer<AChatListWidget> m_list;
    QPointer<AChatOperateWidget> m_bar;
    QTimer *m_cooldownTimer = nullptr;
    QTimer *m_hideTimer = nullptr;
    QPointer<QWidget> m_toastHost;
    int m_cooldown = 0;
    QString m_ownName;
    QString m_ownUserId;
    int m_listType = -1;
    int m_theme = -1;
    QPointer<AToastWidget> m_toast;
    QString m_lastToast;
    QMetaObject::Connection m_receiveConnection;
    QMetaObject::Connection m_loginConnection;
    QMetaObject::Connection m_sendFailedConnection;
    // Lines sent, until heard back or reported as not sent; the room's
    // copies come back in the order they were sent.
    QList<PendingLine> m_pending;
    QTimer *m_sendBoundTimer = nullptr;
    int m_sendBoundMs = DefaultSendBoundMs;
    // The text of a line given up and put back into the input as it went
    // out: should its copy still come, the line went after all.
    QString m_givenBackSent;
    QString m_givenBackTyped;
};
