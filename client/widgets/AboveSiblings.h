#pragma once

#include <QObject>

class QWidget;

// Keeps a child widget above its siblings while it is shown: when it shows,
// and whenever a sibling (one there now or one added later) is shown or
// raised, it goes back on top. A confirmation that is the way out of a
// window stays where the pointer can reach it, whatever opens after it.
//
// Kept siblings stand in the order of their ranks: a widget stays above
// the siblings kept at a lower rank and leaves those kept at its own rank
// or a higher one where they are (a window's title stays above every card,
// the exit confirmation above the title).
class AboveSiblings : public QObject
{
    Q_OBJECT
public:
    // The ranks of a window's kept children: a question waiting for the
    // student's answer above every card, the window's title with its back
    // button above that, the way out (an exit confirmation, a notice whose
    // button leaves) above all.
    enum Rank { PendingQuestion = 0, WindowTitle = 1, WayOut = 2 };

    // Watches the widget and its parent's children; the keeper is a child
    // of the widget and ends with it.
    explicit AboveSiblings(QWidget *widget, int rank = 0);

    int rank() const { return m_rank; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QObject *sibling);
    // Whether the sibling is kept on top at this rank or a higher one.
    bool outranks(const QObject *sibling) const;

    QWidget *m_widget;
    int m_rank;
    bool m_raising = false;
};
