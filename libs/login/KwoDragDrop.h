#pragma once

#include <QObject>

class QWidget;

// Event filter that lets the user drag a frameless window with the left
// mouse button.
class KwoDragDrop : public QObject
{
    Q_OBJECT
public:
    // parent is also the widget that is moved.
    explicit KwoDragDrop(QObject *parent = nullptr);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *target = nullptr;
    int pressX = 0;
    int pressY = 0;
    bool dragging = false;
};
