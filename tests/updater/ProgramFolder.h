#pragma once

#include "TempDir.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

namespace testupdater {

// A program folder of the test's own with an "Updater.ini", made the
// current folder for the test's life (the updater works relative to it).
class ProgramFolder
{
public:
    // ini: the text of Updater.ini.
    explicit ProgramFolder(const QByteArray &ini);
    ~ProgramFolder();

    QString path() const { return m_path; }
    QString file(const QString &relative) const { return m_path + QLatin1Char('/') + relative; }
    void write(const QString &relative, const QByteArray &content, bool executable = false) const;
    QByteArray read(const QString &relative) const;
    // Every file below the folder (links as "-> target"), relative path to
    // content, for byte-for-byte comparisons.
    QMap<QString, QByteArray> snapshot(const QString &skipPrefix = QString()) const;
    // The same for any folder; entries starting with one of skipPrefixes are left out.
    static QMap<QString, QByteArray> snapshotOf(const QString &folder, const QStringList &skipPrefixes);

    // An Updater.ini text.
    static QByteArray ini(int appId, const QString &version, const QString &checkUrl, const QString &shield = QString(),
                          const QString &mutex = QString());

private:
    testsupport::TempDir m_dir;
    QString m_path;
    QString m_previous;
};

} // namespace testupdater
