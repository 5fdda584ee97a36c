#pragma once

#include <QMargins>
#include <QWidget>

class AFlowLayout;
class ATabLabel;
class QGridLayout;
class QHBoxLayout;
class QStackedLayout;
class QVBoxLayout;

// A tab widget whose bar is a row (or column) of caller-made widgets wrapped
// in flat buttons, placed north, south, west or east of a stack of pages.
class ATabWidget : public QWidget
{
    Q_OBJECT
public:
    enum TabPosition { North = 0, South = 1, West = 2, East = 3 };

    explicit ATabWidget(QWidget *parent = nullptr);

    void addTab(QWidget *page, QWidget *tabContent);
    int currentIndex() const;
    // Shows the page without emitting currentChanged.
    void setCurrentIndex(int index);
    void setPageMargins(const QMargins &margins);
    void setTabBarMargins(const QMargins &margins);
    void setSpacing(int spacing);
    int spacing() const;
    void setTabSpacing(int spacing);
    int tabSpacing() const { return m_tabSpacing; }
    void setTabBarStyleSheet(const QString &styleSheet);
    void setTabPosition(int position);
    int tabPosition() const { return m_tabPosition; }

    int count() const;
    QWidget *tabBar() const { return m_tabBar; }
    QWidget *tabHolder() const { return m_tabHolder; }
    AFlowLayout *tabLayout() const { return m_tabLayout; }
    QGridLayout *gridLayout() const { return m_grid; }

public slots:
    // Acts for the tab label that sent the signal as a click does, without
    // asking whether its content is visible.
    void stackedWidgetChanged();

signals:
    void currentChanged(int index);

private:
    void activate(ATabLabel *label);
    void fitTabBar();
    bool isHorizontalBar() const { return m_tabPosition == North || m_tabPosition == South; }

    QGridLayout *m_grid;
    AFlowLayout *m_tabLayout;
    QHBoxLayout *m_pageBox;
    QStackedLayout *m_pages;
    QWidget *m_tabBar;
    QHBoxLayout *m_barHBox;
    QVBoxLayout *m_barVBox;
    QWidget *m_tabHolder;
    int m_tabPosition = North;
    int m_tabSpacing = 0;
};
