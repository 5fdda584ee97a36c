#pragma once

#include "SpecialCourseSkin.h"

#include <QJsonArray>
#include <QWidget>

class AChatListWidget;
class AChatOperateWidget;
class QButtonGroup;
class QGridLayout;
class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

// The special-course side panel that a sit layout shows in place of its
// chat column: a tab bar over two pages, "视频交流" (the student's camera and
// the teammates) and "讨论区" (the room's chat with its own list and input
// bar, or the notice that nobody speaks during a replay). The two skins,
// NormalSpecialCourseWidget and SpecialCourseWidget, differ only in looks.
class SpecialCoursePanel : public QWidget
{
    Q_OBJECT
public:
    ~SpecialCoursePanel() override;

    // Replay: the discussion page shows the notice instead of the input bar
    // for the rest of the panel's life.
    void setSpecialCourseStudentList(const QJsonArray &list);

    // The discussion page's list and input bar, for the layout's chat logic.
    AChatListWidget *chatListWidget() const { return m_chatList; }
    AChatOperateWidget *chatOperateWidget() const { return m_chatInput; }

    QPushButton *videoTab() const { return m_videoTab; }
    QPushButton *chatTab() const { return m_chatTab; }
    // 0 video exchange, 1 discussion.
    int currentPage() const;
    QLabel *replayNotice() const { return m_replayNotice; }
    QWidget *chatBackground() const { return m_chatBackground; }
    // The page the teammate tiles go on and their grid (two by two).
    QWidget *videoPage() const { return m_videoPage; }
    QGridLayout *teammateGrid() const { return m_teammateGrid; }

public slots:
    void videoBtnClicked();
    void chatBtnClicked();

signals:
    void signalShowToast(const QString &text);

protected:
    SpecialCoursePanel(const SpecialCourseSkin &skin, QWidget *parent);
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildTabBar(const SpecialCourseSkin &skin);
    QWidget *buildVideoPage(const SpecialCourseSkin &skin);
    QWidget *buildDiscussionPage(const SpecialCourseSkin &skin);

    QButtonGroup *m_tabGroup = nullptr;
    QPushButton *m_videoTab = nullptr;
    QPushButton *m_chatTab = nullptr;
    QStackedLayout *m_pages = nullptr;
    QWidget *m_videoPage = nullptr;
    QGridLayout *m_teammateGrid = nullptr;
    QWidget *m_chatBackground = nullptr;
    QLabel *m_replayNotice = nullptr;
    AChatListWidget *m_chatList = nullptr;
    AChatOperateWidget *m_chatInput = nullptr;
};
