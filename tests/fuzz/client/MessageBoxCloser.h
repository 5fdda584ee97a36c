#pragma once

#include <QObject>

// Answers each message box when it is shown, from the box's own event loop:
// its default (or first) button is clicked through a queued call.
class MessageBoxCloser : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
