/*
 * Helpers for style sheets, fonts and style backgrounds. Both style sheet loaders read through
 * readText, which reports failure apart from the text, so an empty file still counts as read.
 */
#include "trellis/AUIHelper.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

// ok must not be null; it is written on each call.
QString AUIHelper::readText(const QString &path, bool *ok)
{
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly);
    if (!*ok) {
        qWarning("AUIHelper: style file %s cannot be read", qPrintable(path));
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

bool AUIHelper::setAppStyleSheet(const QStringList &files)
{
    QString sheet;
    bool all = true;
    for (const QString &path : files) {
        bool ok = false;
        const QString text = readText(path, &ok);
        all = all && ok;
        if (ok)
            sheet += text + '\n';
    }
    // The readable files are applied even when another one failed; the result then is false. A
    // file list of a, b with b missing still sets the text of a.
    if (qApp)
        qApp->setStyleSheet(sheet);
    return all;
}

bool AUIHelper::loadCssFile(QWidget *widget, const QString &path)
{
    if (!widget)
        return false;
    bool ok = false;
    const QString text = readText(path, &ok);
    if (ok)
        widget->setStyleSheet(text);
    return ok;
}

QString AUIHelper::loadFontFamilyFromFiles(const QString &path)
{
    // Registering the same file again would add the font once more.
    static QHash<QString, QString> families;
    const auto known = families.constFind(path);
    if (known != families.constEnd())
        return known.value();
    const int id = QFontDatabase::addApplicationFont(path);
    // A failure is not remembered, so a later call tries the file again.
    if (id < 0)
        return QString();
    const QStringList names = QFontDatabase::applicationFontFamilies(id);
    const QString family = names.isEmpty() ? QString() : names.first();
    families.insert(path, family);
    return family;
}

void AUIHelper::paintStyleBackground(QWidget *widget)
{
    // A QWidget subclass with its own paintEvent does not get its style sheet background drawn
    // unless it asks the style for it.
    QStyleOption option;
    option.initFrom(widget);
    QPainter painter(widget);
    widget->style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, widget);
}
