#pragma once

#include <trellis/ABaseStyleWidget.h>

#include <QVariantMap>

class QLabel;

// The start banner of a team competition: both team names with their total
// scores between them.
class APkStartWidget : public ABaseStyleWidget
{
    Q_OBJECT
public:
    explicit APkStartWidget(QWidget *parent = nullptr);

    // Names from "groupPk", scores from "pkData"."totalResult".
    void setPkData(const QVariantMap &pkData);
    // The scores of one exercise's result ("groupScore", "pkGroupScore").
    void updateScore(const QVariantMap &result);

    QLabel *ownName() const { return m_ownName; }
    QLabel *opponentName() const { return m_opponentName; }
    QLabel *ownScore() const { return m_ownScore; }
    QLabel *opponentScore() const { return m_opponentScore; }

private:
    QLabel *m_ownName;
    QLabel *m_ownScore;
    QLabel *m_opponentScore;
    QLabel *m_opponentName;
};
