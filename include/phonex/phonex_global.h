/*
 * Without PHONEX_LIBRARY defined before inclusion, Phonex is declared as imported, not exported.
 */
#pragma once

#include <QtGlobal>

#if defined(PHONEX_LIBRARY)
#define PHONEX_EXPORT Q_DECL_EXPORT
#else
#define PHONEX_EXPORT Q_DECL_IMPORT
#endif
