#pragma once

#include <QObject>

class QWidget;

// Keeps a child widget above its siblings while it is shown: when it shows,
// and whenever a sibling (one there now or one added later) is shown or
// raised, it goes back on top. A confirmation that is the way out of a
// window stays where the pointer can reach it, whatever opens after it.
class AboveSiblings : public QObject
{
    Q_OBJECT
public:
    // Watches the widget and its parent's children; the keeper is a child
    // of the widget and ends with it.
    explicit AboveSiblings(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QObject *sibling);

    QWidget *m_widget;
    bool m_raising = false;
};
