/*
 * Exports the login entry class while LOGIN_LIBRARY is defined, otherwise imports it.
 */
#pragma once

#include <QtGlobal>

#if defined(LOGIN_LIBRARY)
#define LOGIN_EXPORT Q_DECL_EXPORT
#else
#define LOGIN_EXPORT Q_DECL_IMPORT
#endif
