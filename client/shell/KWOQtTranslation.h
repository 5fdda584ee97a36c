#pragma once

// Qt's own texts (the file dialogs' "Look in:", "Choose", "Cancel", the
// standard buttons) in Chinese, like the rest of the program: the Chinese
// translation of Qt's base module, from Qt's translations folder.
class KWOQtTranslation
{
public:
    // Loads the translation into the running application (it stays there
    // until the application ends). False, with a log line, when it is not
    // installed.
    static bool install();
};
