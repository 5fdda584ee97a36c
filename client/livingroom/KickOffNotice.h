#pragma once

#include <QObject>
#include <QPointer>

class AMaskPopWidget;
class QWidget;

// The notice that the student's login went on elsewhere: a black cover over
// the room and, above it, the one dialog whose button (or Escape) leads back
// to the login. Both lie above every other part of the window; the cover
// stays once made, the dialog goes once it is answered. Everything runs on
// the GUI thread.
class KickOffNotice : public QObject
{
    Q_OBJECT

public:
    explicit KickOffNotice(QWidget *popupParent, QObject *parent = nullptr);

    // The dialog is up (or not yet answered).
    bool isOpen() const;
    // Covers the room and makes the dialog, not yet run.
    void show();
    // Runs the dialog until it is answered any way; false when the notice
    // (with its window) went meanwhile.
    bool exec();

    QWidget *cover() const { return m_cover; }
    AMaskPopWidget *pop() const;

protected:
    // Escape on the dialog accepts it.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_popupParent = nullptr;
    QPointer<QWidget> m_cover;
    QPointer<AMaskPopWidget> m_pop;
};
