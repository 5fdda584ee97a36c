#pragma once

#include "interactions/APraiseWidget.h"

#include <QPointer>

#include "widgets/AScatterFlowers.h"

// The praise board of a cartoon room: slides in from below, badges the own
// name and lets flowers fall once the list is on screen. Its close button
// slides it out and it deletes itself.
class ACartoonPraiseWidget : public APraiseWidget
{
    Q_OBJECT
public:
    static constexpr int FlowerFallMs = 2000;

    explicit ACartoonPraiseWidget(QWidget *parent = nullptr);

    void setPraiseData(const QVariantMap &data) override;
    void showPraiseList() override;

    AScatterFlowers *flowers() const { return m_flowers; }
    bool flowersStarted() const { return m_flowersStarted; }

public slots:
    void onAppearFinished();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void startFlowers();

    QPointer<AScatterFlowers> m_flowers;
    bool m_flowersStarted = false;
};
