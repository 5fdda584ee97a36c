/*
 * Shows one name of the praise board in a label, cut to fit by elidedName, and can turn that label
 * green for the student's own entry.
 */
#include "interactions/ANormalPraiseItemWidget.h"

#include "interactions/PraiseNameText.h"

#include <QHBoxLayout>
#include <QLabel>

ANormalPraiseItemWidget::ANormalPraiseItemWidget(QWidget *parent)
    : QWidget(parent)
    , m_name(new QLabel(this))
{
    m_name->setTextFormat(Qt::PlainText);
    // 148 is NameWidthLimit plus the style's side padding: 112 + 2 * 18. Change the three
    // together, or names get clipped.
    m_name->setFixedWidth(148);
    m_name->setStyleSheet(QStringLiteral("color: #222222;padding:10px 18px 10px 18px"));
    QFont font = m_name->font();
    font.setPixelSize(16);
    m_name->setFont(font);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_name, 0, Qt::AlignLeft);
    row->addStretch();
}

void ANormalPraiseItemWidget::setName(const QString &name)
{
    m_name->setText(kwointeractions::elidedName(m_name->font(), name, NameWidthLimit));
}

void ANormalPraiseItemWidget::setHighlight(bool highlight)
{
    // False is ignored rather than undone, so a cell once highlighted stays so; the board builds
    // new cells for new data.
    if (!highlight)
        return;
    m_highlighted = true;
    m_name->setStyleSheet(QStringLiteral("color: #00BE7B;padding:10px 18px 10px 18px;background: #E4FFF5;"
                                         "border-radius: 6px;"));
}
