/*
 * Exports marked classes when VIREO_LIBRARY is defined, and imports them otherwise.
 */
#pragma once

#include <QtGlobal>

#if defined(VIREO_LIBRARY)
#define VIREO_EXPORT Q_DECL_EXPORT
#else
#define VIREO_EXPORT Q_DECL_IMPORT
#endif
