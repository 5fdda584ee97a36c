#pragma once

#include <QPoint>
#include <QWidget>

class QLabel;
class QPushButton;

// The device test window's title bar: caption, close button, drag to move.
class testTitleWidget : public QWidget
{
    Q_OBJECT
public:
    explicit testTitleWidget(QWidget *parent = nullptr);

    // The window that dragging the bar moves.
    void set(QWidget *window);
    QPushButton *closeButton() const { return m_close; }

signals:
    void signalClosed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QLabel *m_caption = nullptr;
    QPushButton *m_close = nullptr;
    QWidget *m_window = nullptr;
    bool m_pressed = false;
    QPoint m_last;
};
