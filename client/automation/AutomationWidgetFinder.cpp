/*
 * Looks widgets up afresh on each call and keeps nothing, so a returned pointer is good only while
 * its widget lives.
 */
#include "automation/AutomationWidgetFinder.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

QList<QWidget *> AutomationWidgetFinder::matches(const QString &name)
{
    QList<QWidget *> found;
    // findChildren takes a null name as a match for every descendant, so it must not get that far.
    if (name.isEmpty())
        return found;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == name)
            found.append(window);
        found.append(window->findChildren<QWidget *>(name));
    }
    // Stable, so that order within each group survives: hidden A, visible B, visible C become B,
    // C, A.
    std::stable_partition(found.begin(), found.end(), [](QWidget *w) { return w->isVisible(); });
    return found;
}

QWidget *AutomationWidgetFinder::find(const QString &name, int index)
{
    const QList<QWidget *> found = matches(name);
    return index >= 0 && index < found.size() ? found.at(index) : nullptr;
}

QWidget *AutomationWidgetFinder::activeWindow()
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    QWidget *best = nullptr;
    // Starting below zero lets a visible window of no area still be chosen. On equal areas the
    // first one stays.
    qint64 bestArea = -1;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = window->windowType();
        if (!window->isVisible() || (type != Qt::Window && type != Qt::Dialog))
            continue;
        const qint64 area = qint64(window->width()) * window->height();
        if (area > bestArea) {
            best = window;
            bestArea = area;
        }
    }
    return best;
}
