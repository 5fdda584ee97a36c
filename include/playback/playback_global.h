/*
 * PLAYBACK_LIBRARY must be defined before inclusion to export PlayBack; otherwise it is imported.
 */
#pragma once

#include <QtGlobal>

#if defined(PLAYBACK_LIBRARY)
#define PLAYBACK_EXPORT Q_DECL_EXPORT
#else
#define PLAYBACK_EXPORT Q_DECL_IMPORT
#endif
