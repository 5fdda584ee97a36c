/*
 * Shows the lesson's gold count by polling: a timer reads an application property at a fixed
 * interval and writes it into the label. No signal is needed from whoever changes the count, but a
 * change appears at the next tick at the latest.
 */
#include "interactions/AGoldWidget.h"

#include "common/AppPropertyKeys.h"
#include "widgets/KitResources.h"

#include <trellis/ABorderLabel.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVariant>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initGoldCounterResources()
{
    // Registers the compiled-in pictures explicitly, since a linker may drop a static library's
    // own registration.
    Q_INIT_RESOURCE(goldcounter);
}

namespace {

// The counter's own plain picture, behind the folders the client sets up.
void ensureGoldPicture()
{
    static bool initialised = false;
    if (!initialised) {
        initGoldCounterResources();
        initialised = true;
    }
    kwowidgets::appendImageFolder(QStringLiteral(":/goldcounter/imageDir"));
}

} // namespace

AGoldWidget::AGoldWidget(QWidget *parent)
    : QWidget(parent)
{
    // Must run before the icon below is created, because its picture is looked up by an imageDir:
    // path.
    ensureGoldPicture();
    setStyleSheet(QStringLiteral("font-size:18px;color:#666666;background:transparent"));
    m_icon = new ABorderLabel(QStringLiteral("imageDir:/bottombar/gold.png"), true, this);
    m_number = new QLabel(QStringLiteral("0"), this);
    // The label's own sheet overrides the grey that it would otherwise inherit from the widget.
    m_number->setStyleSheet(QStringLiteral("font-size:18px;color:#ffffff;background:transparent"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_icon);
    row->addSpacing(4);
    row->addWidget(m_number);

    m_timer.setInterval(RefreshMs);
    connect(&m_timer, &QTimer::timeout, this, &AGoldWidget::onTimeOut);
    // The first reading comes one interval after construction; until then the label keeps its
    // initial 0.
    m_timer.start();
}

void AGoldWidget::onTimeOut()
{
    bool ok = false;
    // A property that is unset or not a number clears ok and is shown as 0, while a numeric text
    // such as "12" is accepted.
    const int gold = qApp->property(kwo::appkey::LessonGoldNum).toInt(&ok);
    m_number->setText(QString::number(ok ? gold : 0));
}

QPoint AGoldWidget::goldIconPos() const
{
    return m_icon->mapToGlobal(QPoint(0, 0)) - QPoint(m_icon->width() / 2, m_icon->height() / 2);
}
