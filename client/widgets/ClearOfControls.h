#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;

// Keeps a question that waits for the student's answer (a mask over its
// parent with a card in it) within reach without covering what the pop-ups
// that come up with it ask for: alone, it covers its parent; while another
// pop-up of its parent is up, it is only its card, standing at the first
// corner of the parent (below its top margin) where it covers no control of
// those pop-ups, else where it covers the fewest. It is placed again when a
// sibling shows, hides or goes and when the parent's size changes.
class ClearOfControls : public QObject
{
    Q_OBJECT
public:
    // popUp: the question, a child of its parent's area; card: the part of
    // it that holds its text and buttons; steady: the parent's children that
    // are no pop-ups (the room's views, its title); topMargin: the band at
    // the parent's top that the card leaves free (the title's).
    ClearOfControls(QWidget *popUp, QWidget *card, const QList<QWidget *> &steady, int topMargin);

    // Places the question as its siblings now ask.
    void place();
    // Whether it stands as its card only.
    bool isCardOnly() const { return m_cardOnly; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The shown siblings that are pop-ups.
    QList<QWidget *> otherPopUps() const;
    // How many controls of the pop-ups the rectangle (parent coordinates)
    // covers.
    int coveredControls(const QRect &place, const QList<QWidget *> &popUps) const;
    void watch(QObject *sibling);

    QWidget *m_popUp;
    QPointer<QWidget> m_card;
    QList<QPointer<QWidget>> m_steady;
    int m_topMargin;
    bool m_placing = false;
    bool m_cardOnly = false;
};
