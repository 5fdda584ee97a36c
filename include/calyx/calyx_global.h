/*
 * Makes CALYX_EXPORT export symbols where CALYX_LIBRARY is defined, import them elsewhere.
 */
#pragma once

#include <QtGlobal>

#if defined(CALYX_LIBRARY)
#define CALYX_EXPORT Q_DECL_EXPORT
#else
#define CALYX_EXPORT Q_DECL_IMPORT
#endif
