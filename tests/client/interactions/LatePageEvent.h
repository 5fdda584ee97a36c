#pragma once

// What a web page of the classroom can still send once its exercise is taken
// back or its window closed: "loaded" (the question page's closeLoading as
// its window reports it, or a game page's load ending and its loading timer
// running out) or a script call by its name.
#include "interactions/AWebInteractWidget.h"
#include "interactions/InteractQuestionWidget.h"

#include <QLatin1String>
#include <QString>

namespace testsupport {

inline void pageSends(QWidget *page, const char *event)
{
    const bool loaded = QLatin1String(event) == QLatin1String("loaded");
    if (auto *question = qobject_cast<InteractQuestionWidget *>(page)) {
        if (loaded)
            emit question->signalH5LoadFinished();
        else
            question->slotInvokeMethodNotify(QString::fromLatin1(event), {});
    } else if (auto *web = qobject_cast<AWebInteractWidget *>(page)) {
        if (loaded) {
            web->slotLoadingStateChanged(false, false, false);
            web->slotLoadingEndTimerOut();
        } else {
            web->slotInvokeMethodNotify(QString::fromLatin1(event), {});
        }
    }
}

// The events a late page is tried with.
inline const char *const kLatePageEvents[] = {"loaded", "closeLoading", "isReady", "onParaData"};

} // namespace testsupport
