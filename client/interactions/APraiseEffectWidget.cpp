/*
 * Turns clicks on the praise button into a floating picture, an immediate rise of the badge and a
 * delayed report. onPraiseClicked collects the amounts in m_pending and starts the single-shot
 * timer; onPraiseTimeout sends the sum with sigPraiseCountAdd.
 */
#include "interactions/APraiseEffectWidget.h"

#include "interactions/APraiseCountWidget.h"
#include "interactions/ARandomImageWidget.h"

#include <QVBoxLayout>
#include <cstdlib>

APraiseEffectWidget::APraiseEffectWidget(QWidget *parent)
    : QWidget(parent)
    , m_images(new ARandomImageWidget(this))
    , m_count(new APraiseCountWidget(QStringLiteral("imageDir:/interactWidget/praise/praise"), this))
{
    m_images->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The picture strip fixes its own width in its constructor, so it can be read here before any
    // layout runs.
    m_count->setFixedWidth(m_images->width());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_images);
    layout->addWidget(m_count);

    m_reportTimer.setSingleShot(true);
    m_reportTimer.setInterval(DefaultReportMs);
    m_count->setMaxCount(999);
    connect(m_count, &APraiseCountWidget::sigPraiseClicked, this, &APraiseEffectWidget::onPraiseClicked);
    connect(&m_reportTimer, &QTimer::timeout, this, &APraiseEffectWidget::onPraiseTimeout);
}

void APraiseEffectWidget::setPraiseInterval(int ms)
{
    // A negative value becomes 0, which reports on the next pass of the event loop.
    m_reportTimer.setInterval(qMax(0, ms));
}

void APraiseEffectWidget::setTotalCount(int total)
{
    m_count->setCount(total);
}

void APraiseEffectWidget::onPraiseClicked()
{
    // The remainder is 0 to 9, so n is 1 to 10. Clicks worth 3, 7 and 5 within one interval are
    // reported as a single 15.
    const int n = std::rand() % 10 + 1;
    m_images->addRandomAnimation();
    m_pending += n;
    // A burst of clicks is reported once per interval: a running timer is not restarted.
    if (!m_reportTimer.isActive())
        m_reportTimer.start();
    m_count->addCount(n);
}

void APraiseEffectWidget::onPraiseTimeout()
{
    if (m_pending <= 0)
        return;
    const int sum = m_pending;
    // Cleared before the signal, so that a click handled during it starts a new sum and is not
    // wiped.
    m_pending = 0;
    emit sigPraiseCountAdd(sum);
}
