#pragma once

#include <QObject>
#include <QString>

// The switch of the eye-protection tool. Windows reach the one object
// through the application property "EyeProtection" and call
// setEyeProtectionMode by name, queued, with one bool.
class EyeProtection : public QObject
{
    Q_OBJECT
public:
    explicit EyeProtection(QObject *parent = nullptr);

public slots:
    void setEyeProtectionMode(bool enable);

signals:
    // "enable" or "disable".
    void sgnlEnableEyeProtection(QString cmd);
};
