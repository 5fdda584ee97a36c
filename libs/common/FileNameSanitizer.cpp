/*
 * Copies a text character by character, dropping what a file name cannot hold.
 */
#include "common/FileNameSanitizer.h"

namespace kwo {

QString FileNameSanitizer::component(const QString &text, Option option)
{
    static const QString removed = QStringLiteral("\\/:*?\"<>|");
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (removed.contains(c) || c.category() == QChar::Other_Control)
            continue;
        out.append(option == ReplaceDots && c == QLatin1Char('.') ? QChar(QLatin1Char('_')) : c);
    }
    // Tested after the removal, because ":.." becomes ".." only then; ReplaceDots has already made
    // it "__".
    if (out.isEmpty() || out == QLatin1String(".") || out == QLatin1String(".."))
        return QStringLiteral("_");
    return out;
}

} // namespace kwo
