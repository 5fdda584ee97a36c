/*
 * Loads Qt's Chinese base texts and installs them in the running application, which owns the
 * translator.
 */
#include "shell/KWOQtTranslation.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLibraryInfo>
#include <QTranslator>

bool KWOQtTranslation::install()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;
    auto *translator = new QTranslator(app);
    const QString folder = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), folder)) {
        qWarning() << "KWOQtTranslation: no Chinese translation of Qt's texts in" << folder;
        // Otherwise the unused translator would stay a child of the application until exit.
        delete translator;
        return false;
    }
    app->installTranslator(translator);
    return true;
}
