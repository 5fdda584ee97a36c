/*
 * Exports the channel class while KWOIPC_LIBRARY is defined, otherwise imports it.
 */
#pragma once

#include <QtGlobal>

#if defined(KWOIPC_LIBRARY)
#define KWOIPC_EXPORT Q_DECL_EXPORT
#else
#define KWOIPC_EXPORT Q_DECL_IMPORT
#endif
