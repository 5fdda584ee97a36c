#pragma once

#include <trellis/ABaseStyleWidget.h>

class AChatItemWidget;
class AHoverScrollBar;
class QFrame;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

// The scrolling list of chat lines of a room layout. Side panels stack the
// lines from the top (display mode 64); the overlays over the video gather
// them at the bottom and fade the oldest visible ones (mode 32). Every growth
// of the content scrolls to the newest line. An empty hint ("暂无消息") shows
// while there are no lines, unless turned off with setListType(0).
class AChatListWidget : public ABaseStyleWidget
{
    Q_OBJECT
public:
    enum DisplayMode { StackFromTop = 64, GatherAtBottom = 32 };

    explicit AChatListWidget(QWidget *parent = nullptr);

    // Adds a line (the list takes it); newest last.
    void addChatItem(QWidget *line);
    int messageCount() const;
    // The line at a layout position (lines are 0.. in mode 64, 1.. else).
    QWidget *lineAt(int position) const;
    // Deletes the oldest line, when there is one.
    void removeOldest();
    // Deletes every line; shows the empty hint when it is on.
    void clearMessages();
    void setDisplayMode(int mode);
    int displayMode() const { return m_displayMode; }
    // 1 shows the empty hint while there are no lines, 0 never.
    void setListType(int flag);
    // 0 for a dark background, anything else for a light one.
    void setTheme(int theme);
    // Whether the scroll bar's handle hides while the mouse is elsewhere.
    void setScrollBarFlag(bool on);

    AHoverScrollBar *scrollBar() const { return m_scrollBar; }
    QScrollArea *scrollArea() const { return m_scrollArea; }
    QWidget *messagesPage() const { return m_messagesPage; }
    bool isShowingEmptyHint() const;
    QLabel *emptyHint() const { return m_emptyHint; }

public slots:
    void onScrollBarRangeChanged(int nMin, int nMax);
    void onScrollBarCurrentValueChanged(int value);

private:
    int firstLinePosition() const { return m_displayMode == StackFromTop ? 0 : 1; }
    AChatItemWidget *chatLineAt(int position) const;
    void restFade();
    void scrollFade(int value);

    QScrollArea *m_scrollArea = nullptr;
    QVBoxLayout *m_linesLayout = nullptr;
    AHoverScrollBar *m_scrollBar = nullptr;
    QWidget *m_messagesPage = nullptr;
    QFrame *m_emptyPage = nullptr;
    QLabel *m_emptyHint = nullptr;
    QStackedWidget *m_pages = nullptr;
    int m_showEmpty = 1;
    int m_displayMode = StackFromTop;
    int m_fadeReferenceHeight = 0;
};
