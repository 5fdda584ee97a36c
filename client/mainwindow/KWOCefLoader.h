#pragma once

#include <QString>

class IKWOCefManager;

// Opens the browser plug-in library when the first web page needs it, so
// that the browser engine beneath it is not loaded with the program. The
// library stays loaded until the process ends (the engine cannot be
// unloaded); its plug-in object is made once and never deleted.
class KWOCefLoader
{
public:
    static constexpr const char *kLibraryName = "libKWOCef.so";

    // The plug-in's manager from kLibraryName in folder, else from the one
    // the program's own library path finds; null, with the reason in error,
    // when neither opens or the library is no browser plug-in.
    static IKWOCefManager *load(const QString &folder, QString *error);
    // Only opens the library (and the engine's libraries beneath it), as
    // load does: safe on any thread, so that the long part of the first
    // load can run away from the GUI thread; a later load then finds the
    // library in place. False, with the reason in error, when it does not
    // open. The library is never closed.
    static bool open(const QString &folder, QString *error);
};
