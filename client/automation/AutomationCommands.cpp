/*
 * Turns one JSON request into one JSON reply about the application's live widgets. A line is first
 * parsed into an object, then dispatched by its "op" text to a handler, and most handlers find
 * their widget through one shared lookup that also checks whether it can take input. Each handler
 * validates its own members and answers with "ok" true and its data, or "ok" false and a message.
 * Nothing is kept between requests. Input can run application code that destroys the widget, so
 * the handlers that send it hold guarded pointers.
 */
#include "automation/AutomationCommands.h"

#include "automation/AutomationExposeWatch.h"
#include "automation/AutomationInput.h"
#include "automation/AutomationWidgetFinder.h"
#include "automation/AutomationWidgetReader.h"

#include "common/WholeNumber.h"

#include <QApplication>
#include <QBuffer>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLineEdit>
#include <QMetaEnum>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace {
const QString kName = QStringLiteral("name");

// An integer member: fallback when absent; ok false when present but not a
// whole number in range.
int intMember(const QJsonObject &request, const QString &key, int fallback, bool *ok)
{
    *ok = true;
    const QJsonValue value = request.value(key);
    // Only a missing key gives the fallback; a JSON null is present and so ends as not ok.
    if (value.isUndefined())
        return fallback;
    constexpr qint64 kBound = 1000000000;
    // The type is tested first, so a number written as text, such as "5", is refused.
    const std::optional<qint64> number = value.isDouble() ? kwo::WholeNumber::of(value, -kBound, kBound)
                                                          : std::optional<qint64>();
    if (!number) {
        *ok = false;
        return fallback;
    }
    // The bound of 1,000,000,000 is below the largest 32-bit int, so the cast loses nothing.
    return static_cast<int>(*number);
}

// The cut changes nothing for the handlers, since run() refuses longer names before it calls them.
QString nameOf(const QJsonObject &request)
{
    return request.value(kName).toString().left(AutomationCommands::kMaxNameLength);
}

// Types text into widget one character (code point) at a time; false when
// the widget went away on the way.
bool typeText(QWidget *widget, const QString &text)
{
    // Becomes null when a key handler destroys the widget, which a plain pointer would not show.
    QPointer<QWidget> guard(widget);
    for (int i = 0; i < text.size(); ++i) {
        QString unit(text.at(i));
        // Both halves of a surrogate pair go into one key click. For "a", an emoji and "b" the
        // text has size 4, but the loop sends three clicks.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size())
            unit.append(text.at(++i));
        // Only a single ASCII character has a key code looked up; anything else travels as text
        // with Key_unknown.
        const QChar first = unit.at(0);
        const Qt::Key code = unit.size() == 1 && first.unicode() < 0x80
                                 ? AutomationInput::keyOfAscii(static_cast<char>(first.unicode()))
                                 : Qt::Key_unknown;
        AutomationInput::keyClick(guard.data(), code, unit);
        // Checked after the last character too, so a widget destroyed by it also gives false.
        if (!guard)
            return false;
    }
    return true;
}

// Leaves key untouched when it returns false.
bool keyFromName(const QString &name, Qt::Key *key)
{
    if (name.isEmpty() || name.size() > 32)
        return false;
    bool ok = false;
    // The name is the Qt constant without its prefix, in the same case: "Return" is looked up as
    // "Key_Return", while "return" is not found.
    const int value = QMetaEnum::fromType<Qt::Key>().keyToValue((QStringLiteral("Key_") + name).toLatin1().constData(),
                                                                &ok);
    if (ok)
        *key = static_cast<Qt::Key>(value);
    return ok;
}
} // namespace

// True for the operations that send mouse or key events. A resize counts as none of them, although
// it changes a window.
bool AutomationCommands::isAction(const QJsonObject &request)
{
    const QString op = request.value(QStringLiteral("op")).toString();
    return op == QLatin1String("click") || op == QLatin1String("type") || op == QLatin1String("key");
}

QJsonObject AutomationCommands::parse(const QByteArray &line, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(line, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = QStringLiteral("bad JSON: ") + parseError.errorString();
        return {};
    }
    // Valid JSON can also be an array, which has no members to dispatch on.
    if (!doc.isObject()) {
        *error = QStringLiteral("a request is a JSON object");
        return {};
    }
    // An empty error is the mark of success. The request {} and a failed parse both return an
    // empty object, so callers must look at the error to tell them apart.
    error->clear();
    return doc.object();
}

QJsonObject AutomationCommands::error(const QString &message)
{
    return {{"ok", false}, {"error", message}};
}

QJsonObject AutomationCommands::run(const QJsonObject &request)
{
    const QString op = request.value(QStringLiteral("op")).toString();
    // Checked for every operation, even those that use no name. Without this, a number as name
    // would read as empty text further on and be reported as missing.
    if (!request.value(kName).isUndefined() && !request.value(kName).isString())
        return error(QStringLiteral("name must be a text"));
    if (request.value(kName).toString().size() > kMaxNameLength)
        return error(QStringLiteral("name too long"));
    // Only the operation and the object name are logged, never typed text.
    qInfo().noquote() << "automation:" << op.left(16) << nameOf(request);
    if (op == QLatin1String("ping"))
        return {{"ok", true}};
    if (op == QLatin1String("windows"))
        return windows();
    if (op == QLatin1String("find"))
        return find(request);
    if (op == QLatin1String("tree"))
        return tree(request);
    if (op == QLatin1String("click"))
        return click(request);
    if (op == QLatin1String("type"))
        return type(request);
    if (op == QLatin1String("key"))
        return key(request);
    if (op == QLatin1String("grab"))
        return grab(request);
    if (op == QLatin1String("resize"))
        return resize(request);
    if (op == QLatin1String("property"))
        return property(request);
    if (op == QLatin1String("firstExpose"))
        return firstExpose(request);
    if (op == QLatin1String("widgetAt"))
        return widgetAt(request);
    return error(QStringLiteral("unknown op"));
}

// Takes x and y as global screen coordinates, not relative to a window; one that is absent counts
// as 0.
QJsonObject AutomationCommands::widgetAt(const QJsonObject &request)
{
    bool okX = false;
    bool okY = false;
    const int x = intMember(request, QStringLiteral("x"), 0, &okX);
    const int y = intMember(request, QStringLiteral("y"), 0, &okY);
    if (!okX || !okY)
        return error(QStringLiteral("x and y must be whole numbers"));
    const QWidget *widget = QApplication::widgetAt(x, y);
    // No widget of this application at the point is a normal answer, so ok stays true.
    if (!widget)
        return {{"ok", true}, {"found", false}};
    // The widget and its named ancestors, innermost first.
    QStringList path;
    // Unnamed widgets are skipped and do not count towards the limit of 8 names. A button "ok" in
    // an unnamed frame in a window "Main" gives "ok/Main".
    for (const QWidget *w = widget; w && path.size() < 8; w = w->parentWidget())
        if (!w->objectName().isEmpty())
            path << w->objectName();
    QJsonObject reply = AutomationWidgetReader::describe(widget);
    reply.insert("ok", true);
    reply.insert("found", true);
    // The widget's own name, which may be empty while the path still names its ancestors.
    reply.insert("name", widget->objectName());
    reply.insert("path", path.join(QLatin1Char('/')));
    return reply;
}

// Does not go through target(): the answer comes from the watch's records, so no widget has to be
// found first.
QJsonObject AutomationCommands::firstExpose(const QJsonObject &request)
{
    const AutomationExposeWatch *watch = AutomationExposeWatch::current();
    if (!watch)
        return error(QStringLiteral("no expose watch"));
    return watch->report(nameOf(request));
}

QJsonObject AutomationCommands::windows()
{
    return {{"ok", true}, {"windows", AutomationWidgetReader::windows()}};
}

// Returns null with error set, or the widget with error left as it was. Handlers that only read
// pass forInput false and so also reach hidden and disabled widgets.
QWidget *AutomationCommands::target(const QJsonObject &request, bool forInput, QString *error)
{
    const QString name = nameOf(request);
    if (name.isEmpty()) {
        *error = QStringLiteral("name missing");
        return nullptr;
    }
    bool ok = false;
    // Picks among widgets that share a name; 0 when absent.
    const int index = intMember(request, QStringLiteral("index"), 0, &ok);
    if (!ok || index < 0) {
        *error = QStringLiteral("index must be a whole number from 0");
        return nullptr;
    }
    QWidget *widget = AutomationWidgetFinder::find(name, index);
    if (!widget) {
        *error = QStringLiteral("not found");
        return nullptr;
    }
    // Also refuses a widget whose own state is fine but whose parent or window is hidden, since
    // isVisible() takes the ancestors into account.
    if (forInput && !widget->isVisible()) {
        *error = QStringLiteral("hidden");
        return nullptr;
    }
    if (forInput && !widget->isEnabled()) {
        *error = QStringLiteral("disabled");
        return nullptr;
    }
    return widget;
}

QJsonObject AutomationCommands::find(const QJsonObject &request)
{
    QString problem;
    QWidget *widget = target(request, false, &problem);
    // Counts all widgets that match the name, whatever the index. It is taken before the null
    // check because the reply for a missing widget carries it too.
    const int count = AutomationWidgetFinder::matches(nameOf(request)).size();
    if (!widget) {
        // Compares with the message target() sets, so both texts must change together. A missing
        // widget is a valid answer here, while an absent name or a bad index remains an error.
        if (problem != QLatin1String("not found"))
            return error(problem);
        return {{"ok", true}, {"found", false}, {"count", count}};
    }
    QJsonObject reply = AutomationWidgetReader::describe(widget);
    reply.insert("ok", true);
    reply.insert("found", true);
    reply.insert("count", count);
    return reply;
}

QJsonObject AutomationCommands::tree(const QJsonObject &request)
{
    QString problem;
    QWidget *widget = target(request, false, &problem);
    if (!widget)
        return error(problem);
    bool ok = false;
    const int depth = intMember(request, QStringLiteral("depth"), 1, &ok);
    if (!ok)
        return error(QStringLiteral("depth must be a whole number"));
    // Passed on in the reply, so that the caller can tell a cut list from a complete one.
    bool truncated = false;
    const QJsonArray children = AutomationWidgetReader::tree(widget, depth, &truncated);
    return {{"ok", true},
            {"name", widget->objectName()},
            {"class", QString::fromLatin1(widget->metaObject()->className())},
            {"children", children},
            {"truncated", truncated}};
}

QJsonObject AutomationCommands::click(const QJsonObject &request)
{
    QString problem;
    QPointer<QWidget> widget = target(request, true, &problem);
    if (!widget)
        return error(problem);
    // In the widget's own coordinates: for 80 by 24 pixels the centre is (39, 11).
    QPoint pos = widget->rect().center();
    const bool hasX = !request.value(QStringLiteral("x")).isUndefined();
    const bool hasY = !request.value(QStringLiteral("y")).isUndefined();
    if (hasX || hasY) {
        bool okX = false;
        bool okY = false;
        const int x = intMember(request, QStringLiteral("x"), 0, &okX);
        const int y = intMember(request, QStringLiteral("y"), 0, &okY);
        // hasX and hasY are needed beside the ok flags, because intMember() accepts an absent
        // member. With x alone, y would otherwise quietly become 0.
        if (!hasX || !hasY || !okX || !okY)
            return error(QStringLiteral("x and y must both be whole numbers"));
        // The right and bottom edges are exclusive: a widget 80 wide takes x from 0 to 79.
        if (!widget->rect().contains(x, y))
            return error(QStringLiteral("point outside the widget"));
        pos = QPoint(x, y);
    }
    // Press and release apart, so that a press that removes the widget ends
    // the click there.
    AutomationInput::mousePress(widget.data(), pos);
    if (!widget)
        return error(QStringLiteral("the widget went away during the click"));
    // A widget that goes away during the release has had its full click, so nothing is checked
    // after it.
    AutomationInput::mouseRelease(widget.data(), pos);
    return {{"ok", true}};
}

QJsonObject AutomationCommands::type(const QJsonObject &request)
{
    const QJsonValue textValue = request.value(QStringLiteral("text"));
    // An empty text passes; together with "enter" it sends the Return key alone.
    if (!textValue.isString())
        return error(QStringLiteral("text missing"));
    const QString text = textValue.toString();
    if (text.size() > kMaxTypedLength)
        return error(QStringLiteral("text too long"));
    QString problem;
    QPointer<QWidget> widget = target(request, true, &problem);
    if (!widget)
        return error(problem);
    // Focus set in an inactive window takes effect only when that window becomes active, so
    // activation is asked for as well.
    widget->activateWindow();
    widget->setFocus(Qt::OtherFocusReason);
    if (!typeText(widget.data(), text))
        return error(QStringLiteral("the widget went away while typing"));
    // Needs a JSON true: toBool() reads 1 or "true" as false.
    if (request.value(QStringLiteral("enter")).toBool() && widget)
        AutomationInput::keyClick(widget.data(), Qt::Key_Return, QStringLiteral("\r"));
    return {{"ok", true}};
}

QJsonObject AutomationCommands::key(const QJsonObject &request)
{
    Qt::Key key = Qt::Key_unknown;
    // The key name is resolved before the widget is looked up, so a request with both wrong
    // reports the key.
    if (!keyFromName(request.value(QStringLiteral("key")).toString(), &key))
        return error(QStringLiteral("unknown key"));
    QString problem;
    QPointer<QWidget> widget = target(request, true, &problem);
    if (!widget)
        return error(problem);
    widget->setFocus(Qt::OtherFocusReason);
    AutomationInput::keyClick(widget.data(), key, AutomationInput::textOfKey(key));
    return {{"ok", true}};
}

QJsonObject AutomationCommands::grab(const QJsonObject &request)
{
    QWidget *widget = nullptr;
    const QJsonValue window = request.value(QStringLiteral("window"));
    // When "window" is present, "name" is not used, and any value but "active" is refused.
    if (!window.isUndefined()) {
        if (window.toString() != QLatin1String("active"))
            return error(QStringLiteral("window must be \"active\""));
        widget = AutomationWidgetFinder::activeWindow();
        if (!widget)
            return error(QStringLiteral("no active window"));
    } else {
        QString problem;
        widget = target(request, false, &problem);
        if (!widget)
            return error(problem);
    }
    // Checked before drawing, so that no oversized picture is rendered at all.
    if (widget->width() > kMaxGrabSide || widget->height() > kMaxGrabSide)
        return error(QStringLiteral("widget larger than 4096x4096"));
    const QPixmap picture = widget->grab();
    if (picture.isNull())
        return error(QStringLiteral("nothing to grab"));
    // Checked again because the picture is in device pixels: at a scale of 2, a widget 3000 wide
    // passes the first check but gives a picture 6000 wide.
    if (picture.width() > kMaxGrabSide || picture.height() > kMaxGrabSide)
        return error(QStringLiteral("picture larger than 4096x4096"));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG"))
        return error(QStringLiteral("picture not encoded"));
    // Width and height are the picture's, and can differ from the widget's size for the same
    // reason.
    return {{"ok", true},
            {"width", picture.width()},
            {"height", picture.height()},
            {"png", QString::fromLatin1(png.toBase64())}};
}

QJsonObject AutomationCommands::resize(const QJsonObject &request)
{
    bool okWidth = false;
    bool okHeight = false;
    const int width = intMember(request, QStringLiteral("width"), 0, &okWidth);
    const int height = intMember(request, QStringLiteral("height"), 0, &okHeight);
    // An absent member reads as 0 and so fails the lower limit here.
    if (!okWidth || !okHeight || width < 1 || height < 1 || width > kMaxGrabSide || height > kMaxGrabSide)
        return error(QStringLiteral("width and height must be whole numbers from 1 to 4096"));
    QString problem;
    // Looked up as for input, so a hidden or disabled window is refused.
    QWidget *widget = target(request, true, &problem);
    if (!widget)
        return error(problem);
    if (!widget->isWindow())
        return error(QStringLiteral("not a window"));
    // The window's own bounds (its minimum size) still hold.
    widget->resize(width, height);
    // The size is read back after the call, as it can differ from the request: asked for 100 with
    // a minimum width of 370, the window answers 370.
    return {{"ok", true}, {"width", widget->width()}, {"height", widget->height()}};
}

QJsonObject AutomationCommands::property(const QJsonObject &request)
{
    const QString name = request.value(QStringLiteral("property")).toString();
    if (name.isEmpty() || name.size() > kMaxNameLength)
        return error(QStringLiteral("property missing"));
    QString problem;
    QWidget *widget = target(request, false, &problem);
    if (!widget)
        return error(problem);
    // A hidden input's text-bearing properties are read as it shows them.
    if (const auto *edit = qobject_cast<QLineEdit *>(widget)) {
        // Read through the widget reader instead of property(), which would return the typed text
        // even where the field masks it.
        if (name == QLatin1String("text"))
            return {{"ok", true}, {"value", AutomationWidgetReader::text(widget)}};
        if (name == QLatin1String("selectedText") && edit->echoMode() != QLineEdit::Normal) {
            // Takes the selected range from the displayed text. With characters 2 to 4 of a masked
            // field selected, the reply holds three mask characters; a field that displays nothing
            // gives an empty text.
            const QString shown = edit->displayText().mid(edit->selectionStart(), edit->selectedText().size());
            return {{"ok", true}, {"value", shown}};
        }
    }
    // property() finds declared properties as well as dynamic ones set at run time.
    return {{"ok", true}, {"value", AutomationWidgetReader::toJson(widget->property(name.toUtf8().constData()))}};
}
