// A downloaded patch archive, as the updater unpacks it: the input is
// written to "temp/patch.zip" of a program folder below the target's
// temporary folder and unpacked by the patch installer through the archive
// library, with its entry checks and bounds in place. Besides not crashing,
// nothing may land outside the patch folder, and every path handed back must
// lie inside it.
#include "FuzzApp.h"

#include <updater/PatchInstaller.h>
#include <updater/UpdaterHost.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using updater::PatchInstaller;
using updater::UpdaterHost;

namespace {

const char kVersion[] = "1.0.7";

// The program folder, made once.
QString programFolder()
{
    const QString folder = FuzzApp::tempDir() + QStringLiteral("/program");
    QDir().mkpath(folder + QStringLiteral("/temp"));
    return QDir(folder).canonicalPath();
}

// The program folder is the current folder while the updater unpacks, as for
// the updater; the fuzzer's own folders are named relative to the one it
// started in.
class InProgramFolder
{
public:
    explicit InProgramFolder(const QString &folder)
        : m_before(QDir::currentPath())
    {
        if (!QDir::setCurrent(folder))
            std::abort();
    }
    ~InProgramFolder() { QDir::setCurrent(m_before); }

private:
    QString m_before;
};

void requireInside(const QString &root)
{
    const QString patch = root + QStringLiteral("/temp/patch_") + QLatin1String(kVersion);
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path == root + QStringLiteral("/temp") || path == root + QStringLiteral("/temp/patch.zip"))
            continue;
        if (path != patch && !path.startsWith(patch + QLatin1Char('/')))
            std::abort(); // written outside the patch folder
        if (QFileInfo(path).isSymLink())
            std::abort(); // a link made by an archive
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzApp::ensure();
    static const QString root = programFolder();
    static UpdaterHost host;
    InProgramFolder inProgramFolder(root);
    static PatchInstaller installer(host, {});
    {
        QFile zip(root + QStringLiteral("/temp/patch.zip"));
        if (!zip.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || zip.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            std::abort();
    }
    const QStringList files = installer.unpack(QLatin1String(kVersion));
    const QString prefix = QStringLiteral("./temp/patch_") + QLatin1String(kVersion) + QLatin1Char('/');
    for (const QString &file : files) {
        if (!file.startsWith(prefix) || file.contains(QStringLiteral("/../")) || file.endsWith(QStringLiteral("/..")))
            std::abort();
    }
    requireInside(root);
    QDir(root + QStringLiteral("/temp/patch_") + QLatin1String(kVersion)).removeRecursively();
    return 0;
}
