#pragma once

#include "interactions/APraiseWidget.h"

// The praise board of a normal room: an orange header with the title and the
// encouraging line over a white panel with the names; the own name is
// highlighted. Its close button deletes the board.
class ANormalPraiseWidget : public APraiseWidget
{
    Q_OBJECT
public:
    explicit ANormalPraiseWidget(QWidget *parent = nullptr);

    void setPraiseData(const QVariantMap &data) override;
    void showPraiseList() override;

protected:
    void showEvent(QShowEvent *event) override;
};
