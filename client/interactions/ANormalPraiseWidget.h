#pragma once

#include "interactions/APraiseWidget.h"

class ABorderLabel;
class QLabel;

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
    void resizeEvent(QResizeEvent *event) override;

private:
    // The encourage line takes the height its text needs at the board's
    // width, and the banner grows (its picture stretched) to stand behind
    // the title and all of its lines.
    void fitBanner();

    ABorderLabel *m_banner = nullptr;
    QLabel *m_title = nullptr;
};
