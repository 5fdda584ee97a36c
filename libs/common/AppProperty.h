#pragma once

#include <QString>

namespace kwo {

// The values the program keeps as properties of its application object (the
// signed-in student, the lesson, the server's addresses).
class AppProperty
{
public:
    // The property as text; empty when it is not set or there is no
    // application object.
    static QString text(const char *name);
};

} // namespace kwo
