#pragma once

#include <QWidget>

class QVBoxLayout;
class deviceChangeWidget;
class deviceWidget;
class testTitleWidget;

// The device test window: title bar, tabs with result marks, test pages.
// Made once without parent and hidden; closing hides it (the close button
// and Escape also stop the tests under way).
class DeviceTestWidget : public QWidget
{
    Q_OBJECT
public:
    explicit DeviceTestWidget(QWidget *parent = nullptr);

    testTitleWidget *titleBar() const { return m_title; }
    deviceWidget *tabs() const { return m_tabs; }
    deviceChangeWidget *pages() const { return m_pages; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void closeAndStop();

    testTitleWidget *m_title = nullptr;
    QVBoxLayout *m_layout = nullptr;
    deviceWidget *m_tabs = nullptr;
    deviceChangeWidget *m_pages = nullptr;
};
