/*
 * Watches for message boxes being shown and queues a call that answers each one, leaving the show
 * event itself to continue normally.
 */
#include "MessageBoxCloser.h"

#include <QAbstractButton>
#include <QEvent>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QPointer>

bool MessageBoxCloser::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show) {
        if (auto *box = qobject_cast<QMessageBox *>(watched)) {
            // The box may be gone by the time the queued call runs.
            QPointer<QMessageBox> guard(box);
            QMetaObject::invokeMethod(
                box,
                [guard] {
                    if (!guard)
                        return;
                    // Without a default button the first one is clicked; a box with no buttons is
                    // ended with result 0.
                    QAbstractButton *button = guard->defaultButton();
                    if (!button && !guard->buttons().isEmpty())
                        button = guard->buttons().first();
                    if (button)
                        button->click();
                    else
                        guard->done(0);
                },
                Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}
