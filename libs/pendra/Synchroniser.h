#pragma once

#include <QObject>
#include <QString>

#include <functional>

#include "vireo/Vireo.h"

namespace pendra {

// What one player does at a time-check answer, shared by the synchronisers
// of one-player and two-player lessons. An answer is the lesson position
// the players should show now: a player that never started is sent a step
// ahead of it and plays one step later; a playing player that drifted too
// far is sent a step ahead, held, and resumed one step later.
class Synchroniser : public QObject
{
    Q_OBJECT

public:
    // A seek goes this far ahead of the answer; its step follows after the
    // step delay (the same time, unless a test shortens the delay).
    static constexpr int kLeadMs = 10000;
    static constexpr int kStepMs = 10000;
    static constexpr int kDriftMs = 5000;

    explicit Synchroniser(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    // The delay of the play and resume steps.
    void setStepDelay(int ms) { m_step_delay = ms; }
    int stepDelay() const { return m_step_delay; }

signals:
    void signal_position_changed(qint64 position);
    void signal_live_mask_status_changed(bool is_show, int code);
    void signal_live_end();

protected:
    // How one player is named and treated.
    struct Role
    {
        const char *loadingText;
        int startCode;
        int resyncCode;
        const char *seekLog; // nullptr: the seek is not logged
    };

    // Applies the sync rule to one player; the steps are armed through the
    // given callbacks, which run only if no reset came in between.
    void syncPlayer(Vireo *player, qint64 length, int pos, const Role &role, const std::function<void()> &playStep,
                    const std::function<void()> &resumeStep, const std::function<void()> &afterEndCheck = {});
    // Runs step after the step delay unless a reset comes first.
    void arm(const std::function<void()> &step);
    // Pending steps of the players held so far are dropped.
    void forgetPendingSteps() { ++m_generation; }

private:
    int m_step_delay = kStepMs;
    quint64 m_generation = 0;
};

} // namespace pendra
