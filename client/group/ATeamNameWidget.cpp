/*
 * Shows a team name on a rounded plate, with a mark in front that stays hidden until
 * setMyGroupTagVisible shows it. Both setters fit the plate to its new content.
 */
#include "group/ATeamNameWidget.h"

#include <QHBoxLayout>
#include <QLabel>

ATeamNameWidget::ATeamNameWidget(QWidget *parent)
    : ABaseStyleWidget(parent)
{
    // ATeamWidget reads this height in its constructor to reserve the tag's place, so it must be
    // fixed from the start.
    setFixedHeight(38);
    setStyleSheet(QStringLiteral(".ATeamNameWidget{background: rgba(0, 0, 0, 0.3);border-radius: 16px}"));
    m_mark = new QLabel(QStringLiteral("我组"), this);
    m_mark->setStyleSheet(QStringLiteral("color: #FFE600;border: 2px solid #FFE600;border-radius: 4px;padding:0px;"
                                         "font-size: 14px;font-weight: 500;"));
    m_mark->hide();
    m_name = new QLabel(QStringLiteral("熊猫队"), this);
    m_name->setTextFormat(Qt::PlainText);
    m_name->setStyleSheet(QStringLiteral("color: #FFFFFF;font-size: 24px;font-weight: 600;"));
    auto *box = new QHBoxLayout(this);
    box->setContentsMargins(16, 8, 16, 8);
    box->setSpacing(3);
    box->addWidget(m_mark, 0, Qt::AlignVCenter);
    box->addWidget(m_name);
}

void ATeamNameWidget::setTeamName(const QString &name)
{
    m_name->setText(name);
    adjustSize();
}

void ATeamNameWidget::setMyGroupTagVisible(bool visible)
{
    m_mark->setVisible(visible);
    // A hidden mark takes no room in the layout, so the plate's width changes with it.
    adjustSize();
}
