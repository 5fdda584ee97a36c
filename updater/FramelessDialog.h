#pragma once

#include <QDialog>
#include <QPoint>

namespace updater {

// A frameless, translucent dialog that fades in over 500 ms and is moved by
// dragging anywhere in it; shadowed() gives a widget the window's shadow.
class FramelessDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FramelessDialog(QWidget *parent, Qt::WindowFlags flags);

    bool dragging() const { return m_dragging; }

protected:
    void addShadow(QWidget *widget);
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_dragging = false;
    int m_offsetX = 0;
    int m_offsetY = 0;
};

} // namespace updater
