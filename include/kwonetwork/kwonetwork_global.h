/*
 * Exports the network centre while KWONETWORK_LIBRARY is defined, otherwise imports it.
 */
#pragma once

#include <QtGlobal>

#if defined(KWONETWORK_LIBRARY)
#define KWONETWORK_EXPORT Q_DECL_EXPORT
#else
#define KWONETWORK_EXPORT Q_DECL_IMPORT
#endif
