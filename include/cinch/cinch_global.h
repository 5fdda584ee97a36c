/*
 * Switches CINCH_EXPORT to exporting when CINCH_LIBRARY is defined before inclusion, otherwise
 * importing.
 */
#pragma once

#include <QtGlobal>

#if defined(CINCH_LIBRARY)
#define CINCH_EXPORT Q_DECL_EXPORT
#else
#define CINCH_EXPORT Q_DECL_IMPORT
#endif
