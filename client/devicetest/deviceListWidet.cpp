/*
 * Shows names as custom row widgets inside a QListWidget and reports the one chosen. The list
 * items hold the selection, while the row widgets draw the check marks, so the two have to be
 * brought into step after each choice. A click on a row and a call to setCurrentIndex both select
 * the item first and then meet in processSelected, which announces the name, refreshes the marks
 * and hides the popup.
 */
#include "devicetest/deviceListWidet.h"

#include "devicetest/deviceListWigetItem.h"

#include "widgets/AScrollBarStyle.h"

#include <QListWidget>
#include <QScrollBar>
#include <QVBoxLayout>

deviceListWidet::deviceListWidet(QWidget *parent)
    : QWidget(parent)
{
    resize(294, 20);
    // Qt::Popup makes this a top-level window despite its parent, and Qt closes it on a click
    // outside.
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QStringLiteral("background-color:#FFFFFF"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The popup's height follows its rows (addItem); the list's minimum size
    // must not hold a one-row popup taller than that.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("listWidget"));
    layout->addWidget(m_list);

    m_list->setViewMode(QListView::ListMode);
    m_list->setMouseTracking(true);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setStyleSheet(QStringLiteral(
        "QListWidget#listWidget{border:1px solid rgba(21,212,148,1);border-radius:12px;padding-top:8px;"
        "padding-bottom:8px;outline:0px;}QListWidget::item{outline:0px;padding-top:0px;padding-right:0px;}"
        "QListWidget::item:hover{background-color:#F5F5F5;outline:0px;}"
        "QListWidget::item:selected{background-color:#F5F5F5;outline:0px;}"));
    m_list->verticalScrollBar()->setStyleSheet(AScrollBarStyle::vertical(4, 10));
}

void deviceListWidet::addItem(const QString &name)
{
    // Given the list as parent, the item appends itself; its size hint matches the fixed 292 x 24
    // of the row widget.
    auto *item = new QListWidgetItem(m_list);
    item->setSizeHint(QSize(292, 24));
    auto *row = new deviceListWigetItem(item, m_list);
    row->setText(name);
    connect(row, &deviceListWigetItem::itemSelected, this, &deviceListWidet::processSelected);
    m_list->setItemWidget(item, row);
    // Numbers follow the order of adding, starting again at 0 after clear(). The height set below
    // is 40 for one row and 148 for five or more.
    m_rows.insert(m_rowCount, item);
    ++m_rowCount;
    // 13 + 27 per row, up to five rows; more rows scroll.
    resize(294, 13 + 27 * qMin(m_list->count(), 5));
}

void deviceListWidet::clear()
{
    m_rowCount = 0;
    // Forgotten before the items are deleted, so the map never holds dangling pointers.
    m_rows.clear();
    // takeItem hands ownership to the caller, hence the delete.
    while (m_list->count() > 0)
        delete m_list->takeItem(0);
}

deviceListWigetItem *deviceListWidet::rowWidget(int row) const
{
    // An unknown row yields null and adds no entry to the map.
    QListWidgetItem *item = m_rows.value(row, nullptr);
    return item ? qobject_cast<deviceListWigetItem *>(m_list->itemWidget(item)) : nullptr;
}

void deviceListWidet::setCurrentIndex(int row)
{
    QListWidgetItem *item = m_rows.value(row, nullptr);
    deviceListWigetItem *widget = rowWidget(row);
    if (!item || !widget)
        return;
    // Must come before processSelected, which reads isSelected() to decide which row gets the
    // check mark.
    item->setSelected(true);
    processSelected(widget->text());
}

void deviceListWidet::processSelected(QString name)
{
    // Listeners run before the marks change and the popup hides.
    emit itemChanged(name);
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem *item = m_list->item(i);
        if (auto *row = qobject_cast<deviceListWigetItem *>(m_list->itemWidget(item)))
            row->setItemSelectState(item->isSelected());
    }
    hide();
}

void deviceListWidet::mousePressEvent(QMouseEvent *event)
{
    // A click outside the open popup closes it and reaches nothing else.
    setAttribute(Qt::WA_NoMouseReplay);
    QWidget::mousePressEvent(event);
}
