#pragma once

#include "QtTestHelpers.h"
#include "SchoolSim.h"
#include "TempDir.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QtEndian>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace downloadtest {

// Deterministic content, different at every offset of a short window.
inline std::string makeContent(size_t size)
{
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i)
        s[i] = static_cast<char>((i * 31 + i / 251 + 7) % 251);
    return s;
}

inline QByteArray bytes(const std::string &s)
{
    return QByteArray(s.data(), static_cast<int>(s.size()));
}

// The two header fields kept beside a temporary download file.
inline std::pair<qint32, qint32> headerOf(const std::string &temporaryPath)
{
    const std::string data = testsupport::readFile(temporaryPath + ".header");
    if (data.size() < 8)
        return {-1, -1};
    return {qFromLittleEndian<qint32>(data.data()), qFromLittleEndian<qint32>(data.data() + 4)};
}

inline void writeFile(const std::string &path, const std::string &content)
{
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(content.data(), static_cast<qint64>(content.size())), qint64(content.size()));
}

inline std::string headerBytes(qint32 first, qint32 second)
{
    char header[8];
    qToLittleEndian<qint32>(first, header);
    qToLittleEndian<qint32>(second, header + 4);
    return std::string(header, 8);
}

// A temporary download file holding the content, with the given header
// fields beside it.
inline void writeTemporary(const std::string &path, qint32 first, qint32 second, const std::string &content)
{
    writeFile(path + ".header", headerBytes(first, second));
    writeFile(path, content);
}

// A temporary download file as an earlier layout left it: the header in
// front of the content, nothing beside it.
inline void writeTemporaryWithHeaderInside(const std::string &path, qint32 first, qint32 second,
                                           const std::string &content)
{
    writeFile(path, headerBytes(first, second) + content);
}

// Files served by a local school server, and a folder for the targets.
class DownloadFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_files = m_tmp.file("files");
        QDir().mkpath(QString::fromStdString(m_files));
        QDir().mkpath(QString::fromStdString(m_tmp.file("out")));
        m_tmp.write("files/small.bin", makeContent(1000));
        m_tmp.write("files/big.bin", makeContent(200000));
        testsupport::SchoolSim::Options options;
        options.filesDir = m_files;
        m_sim = std::make_unique<testsupport::SchoolSim>(options);
        ASSERT_TRUE(m_sim->ok());
    }

    QString url(const std::string &name, const std::string &query = {}) const
    {
        return QString::fromStdString(m_sim->url("/files/" + name) + (query.empty() ? "" : "?" + query));
    }

    std::string dest(const std::string &name) const { return m_tmp.file("out/" + name); }

    QJsonObject task(const QString &id, const QString &url, const std::string &destName) const
    {
        return QJsonObject{{"id", id}, {"url", url}, {"dest", QString::fromStdString(dest(destName))}};
    }

    // Range headers of the requests for one served file, in order.
    QStringList ranges(const std::string &name) const
    {
        QStringList out;
        for (const QJsonValue &r : testsupport::jsonArray(m_sim->requests("/files/" + name)))
            out << r.toObject().value("headers").toObject().value("range").toString();
        return out;
    }

    testsupport::TempDir m_tmp;
    std::string m_files;
    std::unique_ptr<testsupport::SchoolSim> m_sim;
};

} // namespace downloadtest
