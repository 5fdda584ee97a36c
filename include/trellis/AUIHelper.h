#pragma once

#include "trellis/trellis_global.h"

#include <QString>
#include <QStringList>

class QWidget;

// Style-sheet and font helpers.
class TRELLIS_EXPORT AUIHelper
{
public:
    // Joins the style-sheet files (search-path prefixes allowed) in the given
    // order and applies them to the application. Unreadable files are
    // skipped with a warning; returns false when any was skipped.
    static bool setAppStyleSheet(const QStringList &files);
    // Applies one style-sheet file to the widget; false when unreadable.
    static bool loadCssFile(QWidget *widget, const QString &path);
    // Registers a font file with the application (once per path) and returns
    // its first family, or an empty text when the file cannot be loaded.
    static QString loadFontFamilyFromFiles(const QString &path);
    // Paints the widget's style-sheet background; plain QWidget subclasses
    // call it from their paint handler so that their style sheets show.
    static void paintStyleBackground(QWidget *widget);

private:
    static QString readText(const QString &path, bool *ok);
};
