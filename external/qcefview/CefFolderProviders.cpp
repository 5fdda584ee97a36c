#include "qcefview/CefFolderProviders.h"

#include "qcefview/CefContext.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

namespace qcefview {

QString fileInsideFolder(const QString &folder, const QString &relative)
{
    // An unknown host has an empty folder, which QDir would read as the working directory.
    if (folder.isEmpty())
        return {};
    // Cleaning first leaves ".." only at the front: "a/../b" becomes "b", while "a/../../b"
    // becomes "../b" and is refused.
    const QString cleaned = QDir::cleanPath(relative);
    if (cleaned.isEmpty() || cleaned == QLatin1String("..") || cleaned.startsWith(QLatin1String("../"))
        || QDir::isAbsolutePath(cleaned))
        return {};
    const QFileInfo info(QDir(folder).filePath(cleaned));
    if (!info.isFile())
        return {};
    // Symbolic links may not lead out of the folder.
    const QString canonical = info.canonicalFilePath();
    // The added slash keeps "/data/web2/x" from passing as part of "/data/web".
    if (!canonical.startsWith(folder + QLatin1Char('/')))
        return {};
    return canonical;
}

CefFolderProviders::CefFolderProviders(QCefViewPrivate *owner)
    : m_owner(owner)
{
}

CefFolderProviders::~CefFolderProviders()
{
    clear();
}

// The checks come before remove, so a refused call leaves an earlier mapping of the identifier in
// place. A successful one replaces it and moves to the end of the list, where map looks first.
bool CefFolderProviders::add(const QString &urlFilter, const QString &localPath, const QString &identifier)
{
    const QString folder = QFileInfo(localPath).canonicalFilePath();
    if (urlFilter.isEmpty() || identifier.isEmpty() || folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    // remove locks m_mutex itself and the mutex is not recursive, so this has to run before the
    // lock below.
    remove(identifier);
    Provider provider{identifier, urlFilter, folder, CefContext::instance().addFolder(folder, m_owner)};
    QMutexLocker lock(&m_mutex);
    m_providers.append(provider);
    return true;
}

bool CefFolderProviders::remove(const QString &identifier)
{
    QMutexLocker lock(&m_mutex);
    for (int i = 0; i < m_providers.size(); ++i) {
        if (m_providers.at(i).identifier == identifier) {
            CefContext::instance().removeFolder(m_providers.at(i).host);
            m_providers.removeAt(i);
            return true;
        }
    }
    return false;
}

void CefFolderProviders::clear()
{
    QMutexLocker lock(&m_mutex);
    for (const Provider &provider : qAsConst(m_providers))
        CefContext::instance().removeFolder(provider.host);
    m_providers.clear();
}

// An empty result means no match. That includes an address naming just the mapped folder, since
// nothing is left after the prefix.
QString CefFolderProviders::relativeFor(const Provider &provider, const QUrl &url)
{
    if (url.isLocalFile()) {
        const QString canonical = QFileInfo(url.toLocalFile()).canonicalFilePath();
        if (!canonical.startsWith(provider.folder + QLatin1Char('/')))
            return {};
        return canonical.mid(provider.folder.size() + 1);
    }
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return {};
    // Only the address's scheme, host and path count: never its query or
    // fragment.
    const QString path = url.path(QUrl::FullyDecoded);
    const QString filter = provider.filter.trimmed();
    if (filter.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0
        || filter.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0) {
        // A scheme: every web address of it ("http" covers its secure form too).
        if (!scheme.startsWith(filter.toLower()))
            return {};
        return path.startsWith(QLatin1Char('/')) ? path.mid(1) : path;
    }
    QString prefix;
    if (filter.contains(QLatin1String("://"))) {
        // A base address: same scheme, host and port, and the path below its path.
        const QUrl base(filter);
        // Default ports are filled in, so an https base without a port equals an address with port
        // 443.
        if (!base.isValid() || base.scheme().toLower() != scheme
            || base.host().compare(url.host(), Qt::CaseInsensitive) != 0
            || base.port(scheme == QLatin1String("https") ? 443 : 80)
                   != url.port(scheme == QLatin1String("https") ? 443 : 80))
            return {};
        prefix = base.path(QUrl::FullyDecoded);
    } else {
        // A folder name (or path) at the start of the address's path, on any host.
        prefix = QLatin1Char('/') + filter;
    }
    // The prefix ends in exactly one slash: filter "static" becomes "/static/", so
    // "/static/js/a.js" yields "js/a.js" and "/static2/a.js" is left out.
    while (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    prefix += QLatin1Char('/');
    if (!prefix.startsWith(QLatin1Char('/')))
        prefix.prepend(QLatin1Char('/'));
    if (!path.startsWith(prefix))
        return {};
    return path.mid(prefix.size());
}

QUrl CefFolderProviders::addressOf(const Provider &provider, const QString &relative)
{
    QUrl address;
    address.setScheme(QString::fromLatin1(CefContext::kLocalScheme));
    address.setHost(provider.host);
    // setPath takes decoded text, so a "%" or "#" in a file name is encoded and stays part of the
    // path.
    address.setPath(QLatin1Char('/') + relative);
    return address;
}

QUrl CefFolderProviders::map(const QUrl &url) const
{
    QMutexLocker lock(&m_mutex);
    for (int i = m_providers.size() - 1; i >= 0; --i) {
        const Provider &provider = m_providers.at(i);
        const QString relative = relativeFor(provider, url);
        if (relative.isEmpty())
            continue;
        // A missing file does not end the search; an older folder may still have it.
        const QString file = fileInsideFolder(provider.folder, relative);
        if (file.isEmpty())
            continue;
        QUrl address = addressOf(provider, file.mid(provider.folder.size() + 1));
        address.setQuery(url.query());
        address.setFragment(url.fragment());
        return address;
    }
    return {};
}

bool CefFolderProviders::coversLocalFile(const QString &path) const
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return false;
    QMutexLocker lock(&m_mutex);
    for (const Provider &provider : m_providers) {
        if (canonical.startsWith(provider.folder + QLatin1Char('/')))
            return true;
    }
    return false;
}

// Compares just the host; the interceptor and allowNavigation test the scheme first.
bool CefFolderProviders::ownsLocalAddress(const QUrl &url) const
{
    QMutexLocker lock(&m_mutex);
    for (const Provider &provider : m_providers) {
        if (url.host() == provider.host)
            return true;
    }
    return false;
}

} // namespace qcefview
