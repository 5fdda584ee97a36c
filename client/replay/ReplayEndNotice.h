#pragma once

#include "replay/ReplayNotice.h"

// The notice over a replay that played to its end: says so, and how to play
// the lesson again.
class ReplayEndNotice : public ReplayNotice
{
    Q_OBJECT
public:
    explicit ReplayEndNotice(QWidget *parent);

public slots:
    // Shown (raised, in the middle) at the end; hidden when it plays again.
    void setEnded(bool ended) { setShown(ended); }
};
