#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

class QWidget;

// Runs one request line of the automation hook and gives its reply: finds
// widgets by object name, reads them, clicks, types and presses keys on them
// with application events inside the program, and grabs them as PNG
// pictures. Holds no state, so that a request whose action deletes the hook
// ends cleanly.
class AutomationCommands
{
public:
    static constexpr int kMaxNameLength = 256;
    static constexpr int kMaxTypedLength = 4096;
    static constexpr int kMaxGrabSide = 4096;

    // True for the requests that send input (their handlers may open a
    // modal loop before they return).
    static bool isAction(const QJsonObject &request);
    // Parses one line; error set (and an empty object returned) when it is
    // not a JSON object.
    static QJsonObject parse(const QByteArray &line, QString *error);
    static QJsonObject run(const QJsonObject &request);
    static QJsonObject error(const QString &message);

private:
    static QJsonObject windows();
    static QJsonObject find(const QJsonObject &request);
    static QJsonObject tree(const QJsonObject &request);
    static QJsonObject click(const QJsonObject &request);
    static QJsonObject type(const QJsonObject &request);
    static QJsonObject key(const QJsonObject &request);
    static QJsonObject grab(const QJsonObject &request);
    static QJsonObject resize(const QJsonObject &request);
    static QJsonObject property(const QJsonObject &request);
    static QJsonObject firstExpose(const QJsonObject &request);
    static QJsonObject widgetAt(const QJsonObject &request);
    // The widget a request names and targets; error set when there is none
    // (or, with forInput, when it is hidden or disabled).
    static QWidget *target(const QJsonObject &request, bool forInput, QString *error);
};
