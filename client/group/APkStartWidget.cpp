/*
 * Shows two team names with their scores in one row between them. setPkData fills in all four
 * labels, while updateScore changes only the two scores and leaves the names as they are. Until
 * setPkData runs, the labels hold the constructor's texts.
 */
#include "group/APkStartWidget.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

QLabel *plainLabel(const QString &text, const QString &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Names come from the caller's data, so plain text keeps a name such as "<b>A</b>" from being
    // drawn as markup.
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(style);
    return label;
}

} // namespace

APkStartWidget::APkStartWidget(QWidget *parent)
    : ABaseStyleWidget(parent)
{
    setStyleSheet(QStringLiteral(".APkStartWidget{background: rgba(255, 255, 255, 0.15);border-radius: 25px;}"));
    const QString nameStyle = QStringLiteral("font-size: 24px;font-weight: 500;color: rgba(255, 255, 255, 0.5);");
    const QString scoreStyle = QStringLiteral("font-size: 24px;font-weight: 500;color: rgba(255, 255, 255, 0.8);");
    m_ownName = plainLabel(QStringLiteral("熊猫队"), nameStyle, this);
    m_ownScore = plainLabel(QStringLiteral("0"), scoreStyle, this);
    auto *colon = plainLabel(QStringLiteral(":"), scoreStyle, this);
    m_opponentScore = plainLabel(QStringLiteral("0"), scoreStyle, this);
    m_opponentName = plainLabel(QStringLiteral("红狐队"), nameStyle, this);

    auto *box = new QHBoxLayout(this);
    box->setContentsMargins(24, 8, 24, 8);
    // With no spacing the scores stand close to the colon; the two added gaps of 8 set off only
    // the names.
    box->setSpacing(0);
    box->addWidget(m_ownName);
    box->addSpacing(8);
    box->addWidget(m_ownScore);
    box->addWidget(colon);
    box->addWidget(m_opponentScore);
    box->addSpacing(8);
    box->addWidget(m_opponentName);
}

void APkStartWidget::setPkData(const QVariantMap &pkData)
{
    // A missing map or key gives an empty name or a score of 0, so old texts never stay behind.
    const QVariantMap groupPk = pkData.value(QStringLiteral("groupPk")).toMap();
    const QVariantMap totals =
        pkData.value(QStringLiteral("pkData")).toMap().value(QStringLiteral("totalResult")).toMap();
    m_ownName->setText(groupPk.value(QStringLiteral("groupName")).toString());
    m_opponentName->setText(groupPk.value(QStringLiteral("pkGroupName")).toString());
    m_ownScore->setText(QString::number(totals.value(QStringLiteral("groupScore")).toInt()));
    m_opponentScore->setText(QString::number(totals.value(QStringLiteral("pkGroupScore")).toInt()));
}

void APkStartWidget::updateScore(const QVariantMap &result)
{
    m_ownScore->setText(QString::number(result.value(QStringLiteral("groupScore")).toInt()));
    m_opponentScore->setText(QString::number(result.value(QStringLiteral("pkGroupScore")).toInt()));
}
