/*
 * Makes the view classes exported under QCEFVIEW_LIBRARY and imported for every other includer.
 */
#pragma once

#include <QtGlobal>

#if defined(QCEFVIEW_LIBRARY)
#define QCEFVIEW_EXPORT Q_DECL_EXPORT
#else
#define QCEFVIEW_EXPORT Q_DECL_IMPORT
#endif
