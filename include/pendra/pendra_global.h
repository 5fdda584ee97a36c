/*
 * Switches Pendra's symbols between export, with PENDRA_LIBRARY defined, and import otherwise.
 */
#pragma once

#include <QtGlobal>

#if defined(PENDRA_LIBRARY)
#define PENDRA_EXPORT Q_DECL_EXPORT
#else
#define PENDRA_EXPORT Q_DECL_IMPORT
#endif
