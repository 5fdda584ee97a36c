#pragma once

#include <dotbook/ETPublicParam.h>
#include <dotbook/ET_Role.h>

#include <QJsonObject>
#include <QString>

class Dotbook;

// The client's one access point to its analytics facade. The program-wide
// holder exists before main runs, so any code can record a dot; calls are
// forwarded only once create() has made the facade, and are dropped (false
// where a result is returned) before that.
class DotbookHolder
{
public:
    DotbookHolder() = default;
    DotbookHolder(const DotbookHolder &) = delete;
    DotbookHolder &operator=(const DotbookHolder &) = delete;

    void create();
    bool isCreated() const;
    Dotbook *dotbook() const;

    bool AddDot(QString id, QString data);
    void AddDotImmediately();
    bool AddDot_Y(const QJsonObject &event);
    void ETSwitch_Y(bool on);
    void SetClassID(const QString &classId);
    void SetPublicParam(ETPublicParam param);
    void SetPublicParam_Y(const QString &flag, const QJsonObject &common);
    void SetRole(const ET_Role &role);

private:
    Dotbook *m_dotbook = nullptr;
};
