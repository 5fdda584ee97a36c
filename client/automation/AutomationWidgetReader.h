#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariant>

class QWidget;

// Reads what the automation hook reports about widgets: their shown text,
// state and global geometry, the tree of their children, the top-level
// windows, and property values as JSON. Reading never invokes anything
// beyond property getters.
class AutomationWidgetReader
{
public:
    static constexpr int kMaxTreeDepth = 6;
    static constexpr int kMaxTreeEntries = 2000;
    static constexpr int kMaxTextLength = 65536;

    // A label's, button's, line edit's (as shown, so hidden input stays
    // hidden) or text edit's text, or the window title of a window.
    static QString text(const QWidget *widget);
    // class, visible, enabled, text and global x, y, width, height.
    static QJsonObject describe(const QWidget *widget);
    // name, class, title, visible, x, y, width, height of every top-level widget.
    static QJsonArray windows();
    // Children of root down to depth levels (1 = direct children), each with
    // its name, class, visibility and depth; truncated is set when the entry
    // limit cut the walk short.
    static QJsonArray tree(const QWidget *root, int depth, bool *truncated);
    // A property value as JSON: text when JSON has no form for it.
    static QJsonValue toJson(const QVariant &value);
};
