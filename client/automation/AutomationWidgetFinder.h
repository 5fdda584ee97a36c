#pragma once

#include <QList>
#include <QString>

class QWidget;

// Finds widgets by object name among every top-level window and its
// descendants. Matches are ordered visible first (each group in window and
// creation order), so that index 0 is the first visible match.
class AutomationWidgetFinder
{
public:
    static QList<QWidget *> matches(const QString &name);
    // The match at index (0-based, visible first), or nullptr.
    static QWidget *find(const QString &name, int index = 0);
    // The active window, or else the largest visible normal window or dialog.
    static QWidget *activeWindow();
};
