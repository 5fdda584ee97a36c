/*
 * Gives the room layouts their common base: page and chat builders, readers for the lesson's
 * fields, and the loan of player views. A derived layout builds its page from the helpers, then
 * lends a view to a host through adoptView(), which records it so that the destructor can hand it
 * back. Size changes go out through videoSizeChanged(), which settles the geometry before it
 * emits. The chat logic object is a child of the layout and its dots are passed on as the layout's
 * own signal.
 */
#include "rooms/RoomLayout.h"

#include "chat/AChatBusiness.h"
#include "chat/AChatListWidget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <QPainter>
#include <QStyleOption>

RoomLayout::RoomLayout(QWidget *parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    m_chat = new AChatBusiness(this);
    connect(m_chat, &AChatBusiness::sigAddDot, this, &RoomLayout::sigAddDot);
}

// This must run before the QWidget destructor, which deletes the children and would take the
// players' views with them. A view already destroyed reads as null, and one that has since moved
// to another layout fails isAncestorOf(), so both are left alone.
RoomLayout::~RoomLayout()
{
    // The players own their views and use them after this layout is gone.
    for (const QPointer<QWidget> &view : qAsConst(m_adoptedViews)) {
        if (view && isAncestorOf(view)) {
            view->hide();
            // Rounded corners are the layout's, not the view's.
            view->clearMask();
            view->setParent(nullptr);
        }
    }
}

// Copies the host's size once, so a later resize of the host does not reach the view through this
// method. With a null view or host nothing changes.
void RoomLayout::adoptView(QWidget *view, QWidget *host, bool fixedSize)
{
    if (!view || !host)
        return;
    if (fixedSize)
        view->setFixedSize(host->size());
    else
        view->resize(host->size());
    view->setMouseTracking(true);
    view->setParent(host);
    view->move(0, 0);
    // setParent() hides a widget, so the view must be shown again after the move.
    view->show();
    // Adopting the same view for another lesson keeps a single entry.
    if (!m_adoptedViews.contains(view))
        m_adoptedViews.append(view);
}

void RoomLayout::videoSizeChanged()
{
    // The sizes set in a resize event are laid out by a later event: lay
    // them out now, so that the positions read in answer are the new ones.
    if (QLayout *page = layout())
        page->activate();
    emit signalVideoSizeChanged();
}

// Installs the layout on this widget, which can hold only one, so it is meant for a single call
// per layout. The cartoon page uses 20 + 20 + 20 = 60 px of the width for margins and gap, the
// same 60 that RoomGeometry::replayCartoonSit() subtracts.
void RoomLayout::buildSitPage(QWidget *back, QWidget *top, QWidget *bottom, bool cartoon)
{
    auto *page = new QHBoxLayout(this);
    const int margin = cartoon ? 20 : 0;
    page->setContentsMargins(margin, margin, margin, margin);
    page->setSpacing(0);
    auto *left = new QVBoxLayout;
    // Equal stretches above and below keep the courseware centred when it is lower than the page,
    // as when the right column needs its minimum width.
    left->addStretch();
    left->addWidget(back);
    left->addStretch();
    page->addLayout(left);
    if (cartoon) {
        page->addSpacing(20);
    } else {
        auto *line = new QLabel(this);
        line->setFixedWidth(1);
        line->setStyleSheet(QStringLiteral("QLabel{background:#CCCCCC;}"));
        page->addWidget(line);
    }
    auto *right = new QVBoxLayout;
    right->setSpacing(0);
    right->addWidget(top);
    if (cartoon)
        right->addSpacing(20);
    right->addWidget(bottom);
    page->addLayout(right);
}

QWidget *RoomLayout::makeChatPanel(QWidget *parent, AChatListWidget *list, QWidget *rowWidget)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("chatBackgroundWidget"));
    panel->setStyleSheet(
        QStringLiteral("QWidget#chatBackgroundWidget{background-color:white;border-top:1px solid #E6E6E6}"));
    // A plain QWidget paints a style sheet background only with this attribute.
    panel->setAttribute(Qt::WA_StyledBackground, true);
    panel->setMouseTracking(true);
    list->setParent(panel);
    rowWidget->setParent(panel);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(rowWidget);
    row->addSpacing(10);
    auto *column = new QVBoxLayout(panel);
    // The right margin is 10 so that the list can reach closer to the edge; the row adds its own
    // 10 px and so ends 20 px from it.
    column->setContentsMargins(20, 20, 10, 20);
    column->setSpacing(0);
    column->addWidget(list);
    column->addSpacing(20);
    column->addLayout(row);
    return panel;
}

AChatListWidget *RoomLayout::makeChatList(QWidget *parent)
{
    auto *list = new AChatListWidget(parent);
    list->setFixedWidth(344);
    list->setMouseTracking(true);
    list->setListType(0);
    list->setScrollBarFlag(false);
    list->setDisplayMode(AChatListWidget::GatherAtBottom);
    return list;
}

QVBoxLayout *RoomLayout::overlayChatList(QWidget *host, QLayout *under, AChatListWidget *list)
{
    auto *chatColumn = new QVBoxLayout;
    chatColumn->setSpacing(0);
    // The alignment keeps the list at its own size in the corner instead of filling the cell.
    chatColumn->addWidget(list, 0, Qt::AlignBottom | Qt::AlignRight);
    auto *grid = new QGridLayout(host);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addLayout(under, 0, 0);
    // Both layouts share cell 0,0, so the list overlaps the video and takes no space from it.
    grid->addLayout(chatColumn, 0, 0);
    return chatColumn;
}

QWidget *RoomLayout::makeCartoonChatPage(QWidget *parent, AChatListWidget *list, QWidget *below)
{
    auto *page = new QWidget(parent);
    // This rule also reaches the descendants; the card's own rule, bound to its object name,
    // overrides it for the card alone.
    page->setStyleSheet(QStringLiteral("QWidget{background-color:transparent;}"));
    page->setMouseTracking(true);
    auto *card = new QWidget(page);
    card->setObjectName(QStringLiteral("chatBG"));
    card->setAttribute(Qt::WA_StyledBackground, true);
    card->setMouseTracking(true);
    card->setStyleSheet(QStringLiteral(
        "QWidget#chatBG{background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop:0 rgba(255, 255, 255, 0.3), "
        "stop:1.0 rgba(255, 255, 255, 0.05));border-radius: 12px;}"));
    list->setParent(card);
    list->setMouseTracking(true);
    list->setListType(1);
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(16, 16, 16, 16);
    cardColumn->setSpacing(0);
    cardColumn->addWidget(list);
    below->setParent(page);
    auto *pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(0);
    pageColumn->addWidget(card);
    pageColumn->addSpacing(12);
    pageColumn->addWidget(below);
    return page;
}

// Accepts the id as a string or a number, since toString() on a JSON number would give an empty
// string. The number 123 becomes "123", and a missing id becomes "0".
QString RoomLayout::ownUserId(const QJsonObject &lesson)
{
    const QJsonValue id = lesson.value(QStringLiteral("userFlag"));
    return id.isString() ? id.toString() : QString::number(id.toVariant().toLongLong());
}

QString RoomLayout::ownName(const QJsonObject &lesson)
{
    return lesson.value(QStringLiteral("userName")).toString();
}

void RoomLayout::applyMuteStatus(const QJsonObject &lesson)
{
    // A missing flag reads as false, which leaves discussion enabled.
    m_chat->setDiscussionEnabled(!lesson.value(QStringLiteral("muteStatus")).toBool(), false);
}

void RoomLayout::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // A QWidget subclass has to draw this primitive itself for its style sheet background to
    // appear.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
