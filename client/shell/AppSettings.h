#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

class QSettings;

// The user's own choices (learning-files folder, devices of the device
// test), kept in Config.ini of the per-user configuration folder. The
// program-wide instance exists before main runs; nothing is read or
// written until init opens a file.
class AppSettings : public QObject
{
    Q_OBJECT
public:
    explicit AppSettings(QObject *parent = nullptr);
    ~AppSettings() override;

    // Opens the ini file (a settings file opened before is written out and closed).
    void init(const QString &filePath);
    // The stored value as text; empty when missing or before init.
    QString value(const QString &key) const;
    // Stores the value; does nothing before init.
    void setValue(const QString &key, const QVariant &value);
    // Writes pending changes to the file now.
    void sync();

private:
    QSettings *m_settings = nullptr;
};
