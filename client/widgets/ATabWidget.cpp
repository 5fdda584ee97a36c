/*
 * Places a bar of clickable labels on one side of a stack of pages in a grid. A click finds the
 * label's index in the tab layout and shows the page with the same index, so both must hold their
 * entries in the same order. Changes to the tabs, their spacing or the bar's side end in
 * fitTabBar, which sizes the bar from the labels.
 */
#include "widgets/ATabWidget.h"

#include "widgets/ATabLabel.h"

#include <trellis/AFlowLayout.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QStackedLayout>
#include <QVBoxLayout>

ATabWidget::ATabWidget(QWidget *parent)
    : QWidget(parent)
{
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(0);

    m_tabBar = new QWidget(this);
    m_tabBar->setStyleSheet("QWidget{background:transparent;}");
    m_barVBox = new QVBoxLayout(m_tabBar);
    m_barVBox->setContentsMargins(0, 0, 0, 0);
    m_barVBox->setSpacing(0);
    m_barHBox = new QHBoxLayout;
    m_barHBox->setContentsMargins(0, 0, 0, 0);
    m_barHBox->setSpacing(0);
    m_barVBox->addLayout(m_barHBox);
    // This stretch and the one after the tab holder take up the spare room, so the tabs stay at
    // the top left.
    m_barVBox->addStretch();
    m_tabHolder = new QWidget(m_tabBar);
    m_tabHolder->setStyleSheet("QWidget{background:transparent;}");
    m_tabLayout = new AFlowLayout(-1, 0, 0);
    m_tabLayout->setContentsMargins(0, 0, 0, 0);
    m_tabHolder->setLayout(m_tabLayout);
    m_barHBox->addWidget(m_tabHolder);
    m_barHBox->addStretch();

    // The stack sits in a box of its own so that page margins do not affect the bar.
    m_pageBox = new QHBoxLayout;
    m_pageBox->setContentsMargins(0, 0, 0, 0);
    m_pageBox->setSpacing(0);
    m_pages = new QStackedLayout;
    m_pageBox->addLayout(m_pages);

    m_grid->addWidget(m_tabBar, 0, 1);
    m_grid->addLayout(m_pageBox, 1, 1);
}

void ATabWidget::addTab(QWidget *page, QWidget *tabContent)
{
    if (!page || !tabContent)
        return;
    // The label is fixed to the size the content has now, so the caller must size the content
    // before adding it. It is read before the label's layout takes the content over.
    const QSize contentSize = tabContent->size();
    auto *label = new ATabLabel(tabContent, this);
    label->setStyleSheet("QPushButton{background:transparent;border:none;padding:0px;}");
    label->setFixedSize(contentSize);
    connect(tabContent, &QObject::destroyed, label, &QObject::deleteLater);
    connect(page, &QObject::destroyed, label, &QObject::deleteLater);
    connect(label, &QPushButton::clicked, this, [this, label] {
        if (!label->content()->isVisible())
            return;
        activate(label);
    });
    m_tabLayout->addWidget(label);
    fitTabBar();
    // The first page added becomes current by itself, without currentChanged being emitted.
    m_pages->addWidget(page);
}

void ATabWidget::activate(ATabLabel *label)
{
    const int index = m_tabLayout->indexOf(label);
    // Covers a label the layout no longer holds (-1) as well as one without a matching page.
    if (index < 0 || index >= m_pages->count())
        return;
    m_pages->setCurrentIndex(index);
    // Emitted for a click on the current tab too, so receivers must cope with an unchanged index.
    emit currentChanged(index);
}

void ATabWidget::stackedWidgetChanged()
{
    // sender() is null on a direct call, which then does nothing.
    if (auto *label = qobject_cast<ATabLabel *>(sender()))
        activate(label);
}

int ATabWidget::currentIndex() const
{
    return m_pages->currentIndex();
}

void ATabWidget::setCurrentIndex(int index)
{
    m_pages->setCurrentIndex(index);
}

int ATabWidget::count() const
{
    return m_pages->count();
}

void ATabWidget::setPageMargins(const QMargins &margins)
{
    // Margins of zero on all sides are ignored and leave the earlier ones in place.
    if (margins.isNull())
        return;
    m_pageBox->setContentsMargins(margins);
}

void ATabWidget::setTabBarMargins(const QMargins &margins)
{
    // The choice rests on the bar's side at the time of the call, and setTabPosition does not move
    // the margins across; set the position first.
    if (isHorizontalBar()) {
        m_barHBox->setContentsMargins(margins);
        m_barVBox->setContentsMargins(0, 0, 0, 0);
    } else {
        m_barVBox->setContentsMargins(margins);
        m_barHBox->setContentsMargins(0, 0, 0, 0);
    }
}

void ATabWidget::setSpacing(int spacing)
{
    if (spacing < 0)
        return;
    m_grid->setSpacing(spacing);
}

int ATabWidget::spacing() const
{
    return m_grid->spacing();
}

void ATabWidget::setTabSpacing(int spacing)
{
    if (spacing < 0)
        return;
    m_tabSpacing = spacing;
    // Spacing applies along the bar only; the other direction is set to zero so that a former row
    // or column leaves nothing behind.
    if (isHorizontalBar()) {
        m_tabLayout->setHorizontalSpacing(spacing);
        m_tabLayout->setVerticalSpacing(0);
    } else {
        m_tabLayout->setVerticalSpacing(spacing);
        m_tabLayout->setHorizontalSpacing(0);
    }
    fitTabBar();
}

void ATabWidget::setTabBarStyleSheet(const QString &styleSheet)
{
    if (styleSheet.isEmpty())
        return;
    m_tabBar->setStyleSheet(styleSheet);
}

void ATabWidget::setTabPosition(int position)
{
    if (position < North || position > East)
        return;
    // Must be stored before the calls below, since setTabSpacing and fitTabBar read the
    // orientation from it.
    m_tabPosition = position;
    if (m_tabSpacing >= 0)
        setTabSpacing(m_tabSpacing);
    m_grid->removeWidget(m_tabBar);
    // The pages keep cell (1, 1); the bar goes to the cell above, below, left or right of it.
    switch (position) {
    case North:
        m_grid->addWidget(m_tabBar, 0, 1);
        break;
    case South:
        m_grid->addWidget(m_tabBar, 2, 1);
        break;
    case West:
        m_grid->addWidget(m_tabBar, 1, 0);
        break;
    case East:
        m_grid->addWidget(m_tabBar, 1, 2);
        break;
    }
    fitTabBar();
}

void ATabWidget::fitTabBar()
{
    if (m_tabLayout->count() == 0)
        return;
    int width = 0;
    int height = 0;
    for (int i = 0; i < m_tabLayout->count(); ++i) {
        QWidget *tab = m_tabLayout->itemAt(i)->widget();
        if (!tab)
            continue;
        if (isHorizontalBar()) {
            // Each tab brings one spacing, the last included: three tabs of 80 x 30 with spacing
            // 10 give 270 x 30. The height is that of the last tab, so tabs in a row should be
            // equally high.
            width += tab->width() + m_tabLayout->horizontalSpacing();
            height = tab->height();
        } else {
            height += tab->height() + m_tabLayout->verticalSpacing();
            width = tab->width();
        }
    }
    // Keeps the former size rather than fixing the bar at zero.
    if (width == 0 || height == 0)
        return;
    m_tabHolder->setFixedSize(width, height);
    // The bar is fixed across its orientation only; a bar moved from a row
    // to a column must not keep the other fixed side.
    if (isHorizontalBar()) {
        m_tabBar->setMinimumWidth(0);
        m_tabBar->setMaximumWidth(QWIDGETSIZE_MAX);
        m_tabBar->setFixedHeight(height);
    } else {
        m_tabBar->setMinimumHeight(0);
        m_tabBar->setMaximumHeight(QWIDGETSIZE_MAX);
        m_tabBar->setFixedWidth(width);
    }
}
