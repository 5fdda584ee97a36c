#pragma once

#include "replay/ReplayNotice.h"

// The sign over a paused replay: the pause symbol, "paused", and how to
// play on.
class ReplayPauseSign : public ReplayNotice
{
    Q_OBJECT
public:
    explicit ReplayPauseSign(QWidget *parent);

public slots:
    // Shown (raised, in the middle) while paused; hidden when it plays.
    void setPaused(bool paused) { setShown(paused); }

private:
    // Two white bars in a light ring.
    static QPixmap pauseSymbol();
};
