/*
 * Turns live widgets and property values into JSON for the hook's replies. describe adds state and
 * text to a rectangle, tree flattens the descendants through the recursive walk, and toJson
 * converts a single value. Long strings go through one shared cut and the lists stop at a fixed
 * number of entries, which bounds the size of a reply. No state is kept between calls.
 */
#include "automation/AutomationWidgetReader.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTextEdit>
#include <QWidget>

namespace {
QString bounded(const QString &text)
{
    return text.left(AutomationWidgetReader::kMaxTextLength);
}

QJsonObject rectObject(const QRect &rect)
{
    return {{"x", rect.x()}, {"y", rect.y()}, {"width", rect.width()}, {"height", rect.height()}};
}

// Lists each widget directly before its own descendants, so the nesting can be rebuilt from depth
// alone. Children A (holding A1) and B give the depths 1, 2, 1.
void walk(const QWidget *parent, int level, int depth, QJsonArray &out, bool *truncated)
{
    for (QObject *child : parent->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (!widget)
            continue;
        // Tested before the append, so truncated means that another widget was really left out:
        // exactly 2000 widgets leave it false. Once full, the outer levels stop at this same test
        // when they reach their next widget.
        if (out.size() >= AutomationWidgetReader::kMaxTreeEntries) {
            *truncated = true;
            return;
        }
        out.append(QJsonObject{{"name", widget->objectName()},
                               {"class", QString::fromLatin1(widget->metaObject()->className())},
                               {"visible", widget->isVisible()},
                               {"depth", level}});
        if (level < depth)
            walk(widget, level + 1, depth, out, truncated);
    }
}
} // namespace

QString AutomationWidgetReader::text(const QWidget *widget)
{
    if (auto *label = qobject_cast<const QLabel *>(widget))
        return bounded(label->text());
    if (auto *button = qobject_cast<const QAbstractButton *>(widget))
        return bounded(button->text());
    // In the other echo modes displayText() gives the mask characters, or nothing when the field
    // echoes nothing.
    if (auto *edit = qobject_cast<const QLineEdit *>(widget))
        return bounded(edit->echoMode() == QLineEdit::Normal ? edit->text() : edit->displayText());
    if (auto *edit = qobject_cast<const QPlainTextEdit *>(widget))
        return bounded(edit->toPlainText());
    if (auto *edit = qobject_cast<const QTextEdit *>(widget))
        return bounded(edit->toPlainText());
    // Comes after the specific types, so a label shown as a window of its own reports its text
    // rather than its title.
    if (widget->isWindow())
        return bounded(widget->windowTitle());
    return QString();
}

QJsonObject AutomationWidgetReader::describe(const QWidget *widget)
{
    // Mapping the widget's own origin gives screen coordinates at any nesting level, whereas
    // geometry() of a child is relative to its parent.
    QJsonObject out = rectObject(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
    out.insert("class", QString::fromLatin1(widget->metaObject()->className()));
    out.insert("visible", widget->isVisible());
    out.insert("enabled", widget->isEnabled());
    out.insert("text", text(widget));
    return out;
}

QJsonArray AutomationWidgetReader::windows()
{
    QJsonArray out;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (out.size() >= kMaxTreeEntries)
            break;
        QJsonObject entry = rectObject(window->geometry());
        entry.insert("name", window->objectName());
        entry.insert("class", QString::fromLatin1(window->metaObject()->className()));
        entry.insert("title", bounded(window->windowTitle()));
        entry.insert("visible", window->isVisible());
        out.append(entry);
    }
    return out;
}

QJsonArray AutomationWidgetReader::tree(const QWidget *root, int depth, bool *truncated)
{
    QJsonArray out;
    *truncated = false;
    // The requested depth is clamped: 0 or less becomes 1, and 50 becomes 6.
    walk(root, 1, qBound(1, depth, kMaxTreeDepth), out, truncated);
    return out;
}

QJsonValue AutomationWidgetReader::toJson(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QJsonValue::Null;
    // These types are written out by hand because fromVariant has no object form for them.
    switch (static_cast<int>(value.type())) {
    case QMetaType::QSize:
        return QJsonObject{{"width", value.toSize().width()}, {"height", value.toSize().height()}};
    case QMetaType::QPoint:
        return QJsonObject{{"x", value.toPoint().x()}, {"y", value.toPoint().y()}};
    case QMetaType::QRect:
        return rectObject(value.toRect());
    default:
        break;
    }
    const QJsonValue json = QJsonValue::fromVariant(value);
    if (!json.isNull() && !json.isUndefined()) {
        if (json.isString())
            return bounded(json.toString());
        // Lists and maps of any size come back as their compact text when long.
        const QJsonDocument doc = json.isArray()    ? QJsonDocument(json.toArray())
                                  : json.isObject() ? QJsonDocument(json.toObject())
                                                    : QJsonDocument();
        // Numbers and booleans leave doc null and are returned as they are. An oversized list or
        // map changes its JSON type to a string, and since that string is cut it may no longer
        // parse as JSON.
        if (!doc.isNull() && doc.toJson(QJsonDocument::Compact).size() > kMaxTextLength)
            return bounded(QString::fromUtf8(doc.toJson(QJsonDocument::Compact)));
        return json;
    }
    if (value.canConvert<QString>())
        return bounded(value.toString());
    // With no text form either, the type's name at least tells the client what kind of value the
    // property holds.
    return QString::fromLatin1(value.typeName() ? value.typeName() : "unknown");
}
