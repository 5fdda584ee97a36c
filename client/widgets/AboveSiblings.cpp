#include "widgets/AboveSiblings.h"

#include <QChildEvent>
#include <QEvent>
#include <QWidget>

AboveSiblings::AboveSiblings(QWidget *widget, int rank)
    : QObject(widget)
    , m_widget(widget)
    , m_rank(rank)
{
    widget->installEventFilter(this);
    QWidget *parent = widget->parentWidget();
    if (!parent)
        return;
    parent->installEventFilter(this);
    for (QObject *sibling : parent->children())
        watch(sibling);
}

void AboveSiblings::watch(QObject *sibling)
{
    if (sibling != m_widget && sibling->isWidgetType())
        sibling->installEventFilter(this);
}

bool AboveSiblings::outranks(const QObject *sibling) const
{
    const auto *keeper = sibling->findChild<AboveSiblings *>(QString(), Qt::FindDirectChildrenOnly);
    return keeper && keeper->m_rank >= m_rank;
}

bool AboveSiblings::eventFilter(QObject *watched, QEvent *event)
{
    QWidget *parent = m_widget->parentWidget();
    if (watched == parent) {
        // A new child is watched from its start; it comes above only once
        // it shows.
        if (event->type() == QEvent::ChildAdded)
            watch(static_cast<QChildEvent *>(event)->child());
        return false;
    }
    const bool own = watched == m_widget;
    // The widget's own raise tells it of its new place too: only its show
    // counts here.
    const bool moved = event->type() == QEvent::Show || (!own && event->type() == QEvent::ZOrderChange);
    if (!moved || m_raising || m_widget->isHidden() || (!own && outranks(watched)))
        return false;
    if (own || static_cast<QWidget *>(watched)->parentWidget() == parent) {
        // A sibling's keeper that answers this raise with its own finds
        // this one still raising and leaves it be.
        m_raising = true;
        m_widget->raise();
        m_raising = false;
    }
    return false;
}
