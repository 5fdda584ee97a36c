/*
 * Places items from left to right at their size hints and starts a new line when the next one does
 * not fit, like words in a paragraph. doLayout() serves both heightForWidth(), which only
 * measures, and setGeometry(), which moves the items, so the two agree on the height. When the
 * height changes after a real layout, sglHeightChange() tells whoever has to make room. The layout
 * owns its items.
 */
#include "trellis/AFlowLayout.h"

#include <QStyle>
#include <QWidget>

AFlowLayout::AFlowLayout(int margin, int hSpacing, int vSpacing)
    : m_hSpace(hSpacing)
    , m_vSpace(vSpacing)
{
    // A negative margin leaves the default margins alone.
    if (margin >= 0)
        setContentsMargins(margin, margin, margin, margin);
}

AFlowLayout::AFlowLayout(QWidget *parent, int margin, int hSpacing, int vSpacing)
    : QLayout(parent)
    , m_hSpace(hSpacing)
    , m_vSpace(vSpacing)
{
    if (margin >= 0)
        setContentsMargins(margin, margin, margin, margin);
}

AFlowLayout::~AFlowLayout()
{
    // QLayout leaves the items to its subclasses. takeAt(0) gives null once the list is empty,
    // which ends the loop; the widgets themselves are not deleted.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

int AFlowLayout::horizontalSpacing() const
{
    // A negative spacing means that smartSpacing() chooses.
    return m_hSpace >= 0 ? m_hSpace : smartSpacing(QStyle::PM_LayoutHorizontalSpacing);
}

int AFlowLayout::verticalSpacing() const
{
    return m_vSpace >= 0 ? m_vSpace : smartSpacing(QStyle::PM_LayoutVerticalSpacing);
}

void AFlowLayout::setHorizontalSpacing(int spacing)
{
    m_hSpace = spacing;
    invalidate();
}

void AFlowLayout::setVerticalSpacing(int spacing)
{
    m_vSpace = spacing;
    invalidate();
}

void AFlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

int AFlowLayout::count() const
{
    return m_items.size();
}

QLayoutItem *AFlowLayout::itemAt(int index) const
{
    // value() gives null for an index out of range, which is how Qt's layout code finds the end.
    return m_items.value(index);
}

QLayoutItem *AFlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    // Ownership passes to the caller together with the item.
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations AFlowLayout::expandingDirections() const
{
    return {};
}

bool AFlowLayout::hasHeightForWidth() const
{
    return true;
}

int AFlowLayout::heightForWidth(int width) const
{
    // The height of the rectangle can be 0, since wrapping depends on the width alone.
    return doLayout(QRect(0, 0, width, 0), true);
}

QSize AFlowLayout::minimumSize() const
{
    // At its narrowest the layout has one item per line, so the largest single item sets the
    // minimum.
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize AFlowLayout::sizeHint() const
{
    return minimumSize();
}

void AFlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const int height = doLayout(rect, false);
    // Signalling only a real change lets a slot resize the parent without an endless round of
    // layouts once the height settles.
    if (height != m_lastHeight) {
        m_lastHeight = height;
        emit sglHeightChange(height);
    }
}

int AFlowLayout::doLayout(const QRect &rect, bool testOnly) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    const int hSpace = horizontalSpacing();
    const int vSpace = verticalSpacing();
    for (QLayoutItem *item : m_items) {
        // Hidden widgets take no room and leave no gap.
        if (item->widget() && item->widget()->isHidden())
            continue;
        const QSize hint = item->sizeHint();
        int nextX = x + hint.width() + hSpace;
        // The trailing spacing does not count for the fit. In an area 100 wide with spacing 10,
        // items 40 wide end at 40 and 90, and a third would end at 140 and so wraps. The
        // lineHeight test keeps an item wider than the area from leaving an empty line above it.
        if (nextX - hSpace > area.right() + 1 && lineHeight > 0) {
            x = area.x();
            y += lineHeight + vSpace;
            nextX = x + hint.width() + hSpace;
            lineHeight = 0;
        }
        if (!testOnly)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x = nextX;
        lineHeight = qMax(lineHeight, hint.height());
    }
    // Measured from the top of rect, so the top margin is already in y and only the bottom one is
    // added.
    return y + lineHeight - rect.y() + m.bottom();
}

int AFlowLayout::smartSpacing(QStyle::PixelMetric pm) const
{
    QObject *owner = parent();
    if (!owner)
        return 0;
    if (owner->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(owner);
        return widget->style()->pixelMetric(pm, nullptr, widget);
    }
    // A parent that is not a widget is the layout this one is nested in.
    return static_cast<QLayout *>(owner)->spacing();
}
