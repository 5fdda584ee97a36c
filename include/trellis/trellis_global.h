/*
 * Exports marked classes when TRELLIS_LIBRARY is defined, and imports them otherwise.
 */
#pragma once

#include <QtGlobal>

#if defined(TRELLIS_LIBRARY)
#define TRELLIS_EXPORT Q_DECL_EXPORT
#else
#define TRELLIS_EXPORT Q_DECL_IMPORT
#endif
