/*
 * Appends jackaudiosink with rank NONE to GST_PLUGIN_FEATURE_RANK, keeping other ranks and leaving
 * an entry naming that sink untouched.
 */
#include "common/AudioOutputChoice.h"

#include <QByteArray>
#include <QtGlobal>

namespace kwo {

void AudioOutputChoice::keepJackOut()
{
    QByteArray ranks = qgetenv("GST_PLUGIN_FEATURE_RANK");
    if (ranks.contains("jackaudiosink"))
        return;
    if (!ranks.isEmpty())
        ranks += ',';
    ranks += "jackaudiosink:NONE";
    qputenv("GST_PLUGIN_FEATURE_RANK", ranks);
}

} // namespace kwo
