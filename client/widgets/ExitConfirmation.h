#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class AMaskPopWidget;
class QWidget;

// The question a room window asks before it is left: a mask over the whole
// room with the room's question, "退出" and a cancel button. It stays above
// every other pop-up of the room, those opened after it too (it is the way
// out). The mask is made on the first opening and is a child of the host.
class ExitConfirmation : public QObject
{
    Q_OBJECT
public:
    // host: the widget the mask covers (not owned); question: the room's
    // text; parent: the owner, usually the room window.
    ExitConfirmation(QWidget *host, const QString &question, QObject *parent);

    // Shows the confirmation over the whole host; one that is up already
    // stays as it is. aboutToOpen comes just before it shows.
    void open();
    // Takes the confirmation away without an answer, if it is up.
    void hide();
    // The mask, for the room's callers and tests; null until first opened.
    AMaskPopWidget *pop() const;

signals:
    // The confirmation is about to cover the room.
    void aboutToOpen();
    // The student chose to leave.
    void accepted();

private:
    QWidget *m_host;
    QString m_question;
    QPointer<AMaskPopWidget> m_pop;
};
