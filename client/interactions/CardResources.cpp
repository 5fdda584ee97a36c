/*
 * Gives the interaction cards their shared pictures, numeral font and style sheet background
 * painting.
 */
#include "interactions/CardResources.h"

#include "widgets/KitResources.h"

#include <QFontDatabase>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initCardResources()
{
    Q_INIT_RESOURCE(kwocards);
}

namespace kwocards {

void ensureCardPictures()
{
    static bool initialised = false;
    // Only the resource registration is limited to the first call; the folder is appended on each
    // one.
    if (!initialised) {
        initCardResources();
        initialised = true;
    }
    kwowidgets::appendImageFolder(QStringLiteral(":/kwocards/imageDir"));
}

void registerCardFont()
{
    // The static initialiser runs on the first call only, so a font that failed to load is not
    // tried again.
    static const int id = QFontDatabase::addApplicationFont(QStringLiteral("./Alibaba-PuHuiTi-Heavy.ttf"));
    Q_UNUSED(id)
}

void paintStyledBackground(QWidget *widget)
{
    QStyleOption option;
    option.initFrom(widget);
    QPainter painter(widget);
    widget->style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, widget);
}

} // namespace kwocards
