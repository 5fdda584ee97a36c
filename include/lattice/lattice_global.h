/*
 * Exports the marked widgets while LATTICE_LIBRARY is defined, otherwise imports them.
 */
#pragma once

#include <QtGlobal>

#if defined(LATTICE_LIBRARY)
#define LATTICE_EXPORT Q_DECL_EXPORT
#else
#define LATTICE_EXPORT Q_DECL_IMPORT
#endif
