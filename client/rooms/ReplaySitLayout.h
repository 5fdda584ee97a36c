#pragma once

#include "rooms/RoomLayout.h"

#include <QJsonArray>

class AChatListWidget;
class QLabel;
class QStackedLayout;
class SpecialCoursePanel;

// What the two sit layouts of a replay share: the player's courseware and
// camera views over their hosts, the read-only chat column with its notice,
// and the special-course panel that takes the column's place.
class ReplaySitLayout : public RoomLayout
{
    Q_OBJECT
public:
    void setData(const QJsonObject &lesson) override;
    void resetRoom() override;
    QRect getVideoRect() const override;
    // The column beside the courseware (teacher tile over the chat), in the
    // layout's coordinates.
    QRect sideColumnRect() const;

    // A special course's member list: the panel comes to the front, the
    // chat goes to the panel's list, the panel takes the list.
    void setSpecialCourseStudentList(const QJsonArray &students);

    AChatListWidget *chatList() const { return m_chatList; }
    SpecialCoursePanel *specialCoursePanel() const { return m_panel; }
    QStackedLayout *chatStack() const { return m_chatStack; }
    QLabel *replayNotice() const { return m_notice; }
    QWidget *backWidget() const { return m_backWidget; }
    QWidget *coursewareHost() const { return m_coursewareHost; }
    QWidget *cameraHost() const { return m_cameraHost; }
    QWidget *coursewareView() const { return m_coursewareView; }
    QWidget *cameraView() const { return m_cameraView; }

public slots:
    // The program-wide toast over the whole layout.
    void slotShowToast(const QString &text);

protected:
    // tag: the class name for log lines; theme: the chat's theme.
    ReplaySitLayout(const QString &tag, int theme, bool fixedViews, QWidget *parent);
    // Wires the panel (toasts) and fills the chat stack: column, panel.
    // Returns the stack's container for the page.
    QWidget *setupChatStack(QWidget *chatColumn, SpecialCoursePanel *panel);
    // Shows the panel (special course) or the chat column, and binds the
    // chat logic to the list on show.
    void showPanel(bool specialCourse);

    QWidget *m_backWidget = nullptr;
    QWidget *m_coursewareHost = nullptr;
    QWidget *m_cameraHost = nullptr;
    AChatListWidget *m_chatList = nullptr;
    QLabel *m_notice = nullptr;
    QStackedLayout *m_chatStack = nullptr;
    QWidget *m_chatColumn = nullptr;
    SpecialCoursePanel *m_panel = nullptr;
    QPointer<QWidget> m_coursewareView;
    QPointer<QWidget> m_cameraView;

private:
    QString m_tag;
    int m_theme = 0;
    bool m_fixedViews = true;
};
