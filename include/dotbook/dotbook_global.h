/*
 * Lets one class declaration export under DOTBOOK_LIBRARY and import without it.
 */
#pragma once

#include <QtGlobal>

#if defined(DOTBOOK_LIBRARY)
#define DOTBOOK_EXPORT Q_DECL_EXPORT
#else
#define DOTBOOK_EXPORT Q_DECL_IMPORT
#endif
