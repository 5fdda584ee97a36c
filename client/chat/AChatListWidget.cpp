/*
 * Stacks chat lines in a scrolling column, with a second page for the empty hint. m_linesLayout
 * holds one stretch beside the lines: at position 0 with the lines after it in GatherAtBottom, or
 * last with the lines before it in StackFromTop, and the counts and positions here rely on it. A
 * line that changes the scroll range brings the view to the end. In GatherAtBottom the topmost
 * lines are also dimmed, by restFade() while everything fits and by scrollFade() once the list
 * scrolls.
 */
#include "chat/AChatListWidget.h"

#include "chat/AChatItemWidget.h"

#include <trellis/AHoverScrollBar.h>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
const char *kHintDark = "font-weight: 600;font-size: 18px;color:rgba(255,255,255,0.5)";
const char *kHintLight = "font-weight: 600;font-size: 18px;color:#cccccc";
} // namespace

AChatListWidget::AChatListWidget(QWidget *parent)
    : ABaseStyleWidget(parent)
{
    setObjectName(QStringLiteral("chatList"));
    setStyleSheet(QStringLiteral("QWidget{background:transparent;}"));
    // Mouse tracking is not inherited by child widgets, so it is switched on for each one that
    // should see moves without a pressed button.
    setMouseTracking(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_pages = new QStackedWidget;
    m_pages->setMouseTracking(true);

    m_messagesPage = new QWidget;
    m_messagesPage->setMouseTracking(true);
    m_linesLayout = new QVBoxLayout(m_messagesPage);
    m_linesLayout->setContentsMargins(0, 0, 0, 0);
    m_linesLayout->setSpacing(0);
    // The one item that is not a line. It takes up the free height, and messageCount() subtracts
    // it.
    m_linesLayout->addStretch(1);

    m_emptyPage = new QFrame;
    m_emptyPage->setStyleSheet(QStringLiteral("background:transparent;"));
    m_emptyPage->setMouseTracking(true);
    m_emptyHint = new QLabel(QStringLiteral("暂无消息"));
    m_emptyHint->setTextFormat(Qt::PlainText);
    m_emptyHint->setStyleSheet(QLatin1String(kHintDark));
    m_emptyHint->setAlignment(Qt::AlignCenter);
    m_emptyHint->setMouseTracking(true);
    auto *hintRow = new QHBoxLayout(m_emptyPage);
    hintRow->setContentsMargins(0, 0, 0, 0);
    hintRow->setSpacing(0);
    hintRow->addStretch();
    hintRow->addWidget(m_emptyHint);
    hintRow->addStretch();

    m_pages->addWidget(m_messagesPage);
    m_pages->addWidget(m_emptyPage);
    m_pages->setCurrentIndex(1);

    m_scrollArea = new QScrollArea;
    m_scrollArea->setStyleSheet(QStringLiteral("border:0px;background:transparent;"));
    m_scrollArea->setWidget(m_pages);
    // Lets the pages grow to the viewport's height; without that the stretch would have no room to
    // push a few lines to the bottom.
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setMouseTracking(true);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_scrollBar = new AHoverScrollBar(Qt::Vertical, m_scrollArea);
    m_scrollBar->bind(m_scrollArea);
    m_scrollBar->normalWidth = 8;
    m_scrollBar->hoverWidth = 8;

    outer->addWidget(m_scrollArea);

    connect(m_scrollBar, &QScrollBar::rangeChanged, this, &AChatListWidget::onScrollBarRangeChanged);
    connect(m_scrollBar, &QScrollBar::valueChanged, this, &AChatListWidget::onScrollBarCurrentValueChanged);
}

void AChatListWidget::addChatItem(QWidget *line)
{
    if (!line)
        return;
    if (m_displayMode == StackFromTop) {
        m_linesLayout->insertWidget(m_linesLayout->count() - 1, line);
    } else {
        m_linesLayout->addWidget(line);
        // Five items are the stretch and four lines, the fewest restFade() works with. The heights
        // of the three oldest are summed before it runs, as it places its band by them.
        if (m_linesLayout->count() == 5) {
            m_fadeReferenceHeight = 0;
            for (int position = 1; position <= 3; ++position)
                m_fadeReferenceHeight += m_linesLayout->itemAt(position)->widget()->height();
        }
        restFade();
    }
    m_pages->setCurrentIndex(0);
}

int AChatListWidget::messageCount() const
{
    return m_linesLayout->count() - 1;
}

// Positions count the stretch too. The result is null for the stretch and for a position out of
// range.
QWidget *AChatListWidget::lineAt(int position) const
{
    QLayoutItem *item = m_linesLayout->itemAt(position);
    return item ? item->widget() : nullptr;
}

AChatItemWidget *AChatListWidget::chatLineAt(int position) const
{
    return qobject_cast<AChatItemWidget *>(lineAt(position));
}

void AChatListWidget::removeOldest()
{
    // Without a line, the item taken could be the stretch, which has to stay.
    if (messageCount() < 1)
        return;
    QLayoutItem *item = m_linesLayout->takeAt(firstLinePosition());
    if (!item)
        return;
    // The layout item does not own its widget, so both are deleted.
    delete item->widget();
    delete item;
}

void AChatListWidget::clearMessages()
{
    if (m_showEmpty)
        m_pages->setCurrentIndex(1);
    // Goes backwards so that taking an item does not shift the positions still to be visited. Each
    // item is taken out before its widget is deleted, because a widget deleted inside a layout
    // makes the layout drop the item itself.
    for (int position = m_linesLayout->count() - 1; position >= 0; --position) {
        QLayoutItem *item = m_linesLayout->itemAt(position);
        if (!item->widget())
            continue; // the stretch stays
        m_linesLayout->takeAt(position);
        delete item->widget();
        delete item;
    }
}

// Lines already added are not moved to the other side of the stretch, so the mode has to be set
// before the first line.
void AChatListWidget::setDisplayMode(int mode)
{
    m_displayMode = mode;
}

void AChatListWidget::setListType(int flag)
{
    // A flag other than 0 does not bring up the hint by itself; it lets the next clearMessages()
    // do so. With 0 the messages page stays up even when it is empty.
    m_showEmpty = flag;
    if (flag == 0)
        m_pages->setCurrentIndex(0);
}

bool AChatListWidget::isShowingEmptyHint() const
{
    return m_pages->currentIndex() == 1;
}

void AChatListWidget::setTheme(int theme)
{
    QColor colour;
    if (theme == 0) {
        m_emptyHint->setStyleSheet(QLatin1String(kHintDark));
        colour = QColor(255, 255, 255, 38);
    } else {
        m_emptyHint->setStyleSheet(QLatin1String(kHintLight));
        colour = QColor(QStringLiteral("#eeeeee"));
    }
    m_scrollBar->normalWidth = 8;
    m_scrollBar->hoverWidth = 8;
    m_scrollBar->setScrollBarColor(colour);
}

void AChatListWidget::setScrollBarFlag(bool on)
{
    m_scrollBar->autoHide = on;
    m_scrollBar->setScrollBarColor(m_scrollBar->scrollBarColor());
}

void AChatListWidget::onScrollBarRangeChanged(int nMin, int nMax)
{
    Q_UNUSED(nMin);
    if (nMax > 0) {
        // Any change of range with something to scroll moves the view to the newest line, wherever
        // the reader was. setValue() sends no signal if the value stays the same, so the fade is
        // also applied directly.
        m_scrollBar->setValue(nMax);
        scrollFade(nMax);
    } else if (m_displayMode == GatherAtBottom) {
        restFade();
    }
}

void AChatListWidget::onScrollBarCurrentValueChanged(int value)
{
    scrollFade(value);
}

void AChatListWidget::restFade()
{
    if (m_displayMode != GatherAtBottom)
        return;
    // Only while the lines fit without scrolling.
    if (m_messagesPage->height() != m_scrollArea->viewport()->height() || messageCount() < 4)
        return;
    // In this mode position 0 is the stretch, so 1 to 3 are the three oldest lines.
    AChatItemWidget *l1 = chatLineAt(1);
    AChatItemWidget *l2 = chatLineAt(2);
    AChatItemWidget *l3 = chatLineAt(3);
    if (l1 && l2 && l3) {
        // The band is where the third line lies once the lines fill the page. With three heights
        // of 30 the reference is 90 and the band 60 to 89: a third line at 60 means a full page
        // and fades all three. At 90 the second line, at 60, is in the band and two fade; at 120
        // only the first does; at 150 none does.
        const int bandTop = m_fadeReferenceHeight - l3->height();
        const int bandBottom = m_fadeReferenceHeight - 1;
        auto inBand = [&](const QWidget *line) { return line->y() >= bandTop && line->y() <= bandBottom; };
        if (inBand(l3)) {
            l3->setOpacity(0.8);
            l2->setOpacity(0.6);
            l1->setOpacity(0.2);
        } else if (inBand(l2)) {
            l2->setOpacity(0.8);
            l1->setOpacity(0.6);
        } else if (inBand(l1)) {
            l1->setOpacity(0.8);
        } else {
            l1->setOpacity(1.0);
            l2->setOpacity(1.0);
            l3->setOpacity(1.0);
        }
    }
    // Clears fades that scrollFade() may have left on later lines.
    for (int position = 4; position < m_linesLayout->count(); ++position) {
        if (AChatItemWidget *line = chatLineAt(position))
            line->setOpacity(1.0);
    }
}

void AChatListWidget::scrollFade(int value)
{
    if (m_displayMode != GatherAtBottom)
        return;
    const int listHeight = m_scrollArea->viewport()->height();
    // Only a line itself is taken, not the text inside it.
    auto lineUnder = [&](int y) -> int {
        // 0 stands for no line found, which is free for this because the stretch sits at that
        // position.
        QWidget *child = m_messagesPage->childAt(0, y);
        if (!qobject_cast<AChatItemWidget *>(child))
            return 0;
        return qMax(0, m_linesLayout->indexOf(child));
    };
    const int t = lineUnder(value);
    // The last visible row: a value of 200 with a height of 300 gives 499.
    const int u = lineUnder(value + listHeight - 1);
    const int count = m_linesLayout->count();
    if (t > 0) {
        if (AChatItemWidget *top = chatLineAt(t))
            top->setOpacity(0.2);
    }
    if (t + 1 < count) {
        if (AChatItemWidget *line = chatLineAt(t + 1))
            line->setOpacity(0.6);
    }
    if (t + 2 < count) {
        if (AChatItemWidget *line = chatLineAt(t + 2))
            line->setOpacity(0.8);
    }
    for (int position = t + 3; position <= u && position < count; ++position) {
        if (AChatItemWidget *line = chatLineAt(position))
            line->setOpacity(1.0);
    }
}
