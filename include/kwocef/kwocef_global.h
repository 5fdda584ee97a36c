/*
 * Exports the library's classes while KWOCEF_LIBRARY is defined, otherwise imports them.
 */
#pragma once

#include <QtGlobal>

#if defined(KWOCEF_LIBRARY)
#define KWOCEF_EXPORT Q_DECL_EXPORT
#else
#define KWOCEF_EXPORT Q_DECL_IMPORT
#endif
