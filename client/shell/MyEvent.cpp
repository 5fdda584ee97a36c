/*
 * Carries two texts and a module number, with eventNumber as Qt's event type.
 */
#include "shell/MyEvent.h"

MyEvent::MyEvent(int fromModule, const QString &text1, const QString &text2, int eventNumber)
    : QEvent(static_cast<QEvent::Type>(eventNumber))
    , text1(text1)
    , text2(text2)
    , fromModule(fromModule)
{
}
