/*
 * Times the first appearance of top-level windows. The constructor records the windows already
 * exposed and then filters the whole application's events. eventFilter passes exposed parentless
 * windows to note, which appends to two parallel lists, one with the reported data and one for
 * recognising windows seen before. report reads only the stored data, so it can answer for windows
 * that are gone.
 */
#include "automation/AutomationExposeWatch.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <ctime>

namespace {
// The newest watch replaces an earlier one here. QPointer turns null when the watch is destroyed,
// so current() does not return a dangling pointer.
QPointer<AutomationExposeWatch> g_current;

// The widget whose native window this is, when it is one of ours.
QWidget *widgetOf(QWindow *window)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->windowHandle() == window)
            return w;
    }
    return nullptr;
}
} // namespace

AutomationExposeWatch::AutomationExposeWatch(QObject *parent)
    : QObject(parent)
{
    g_current = this;
    // A window shown before the watch began (events were processed before
    // the hook was made) counts from now: an upper bound, marked as such.
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->isExposed())
            note(window, true);
    }
    // The loop above may have filled the list already; a filter would then have nothing left to
    // record.
    if (qApp && m_entries.size() < kMaxWindows) {
        qApp->installEventFilter(this);
        m_filtering = true;
    }
}

AutomationExposeWatch::~AutomationExposeWatch()
{
    if (m_filtering && qApp)
        qApp->removeEventFilter(this);
}

AutomationExposeWatch *AutomationExposeWatch::current()
{
    return g_current.data();
}

double AutomationExposeWatch::monotonicUs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // For example, 2 s and 500000 ns give 2000000 + 500 = 2000500 microseconds.
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

bool AutomationExposeWatch::seen(QWindow *window) const
{
    // The entry of a deleted window has turned null, so a new window that reuses its address is
    // not taken for the old one.
    for (const QPointer<QWindow> &w : m_windows) {
        if (w == window)
            return true;
    }
    return false;
}

// Name and class are copied at this moment, so a later rename does not show in the report. The
// early exit keeps the first time of a window that is exposed again.
void AutomationExposeWatch::note(QWindow *window, bool early)
{
    if (m_entries.size() >= kMaxWindows || seen(window))
        return;
    Entry entry;
    entry.monotonicUs = monotonicUs();
    entry.early = early;
    if (QWidget *widget = widgetOf(window)) {
        entry.name = widget->objectName();
        entry.className = QString::fromLatin1(widget->metaObject()->className());
    } else {
        entry.name = window->objectName();
        entry.className = QString::fromLatin1(window->metaObject()->className());
    }
    m_entries.append(entry);
    m_windows.append(window);
    if (m_entries.size() >= kMaxWindows && m_filtering) {
        qApp->removeEventFilter(this);
        m_filtering = false;
    }
}

bool AutomationExposeWatch::eventFilter(QObject *watched, QEvent *event)
{
    // The type check is what makes the cast below valid. An expose event also arrives when a
    // window stops being exposed, hence the isExposed() test that follows.
    if (event->type() == QEvent::Expose && watched->isWindowType()) {
        auto *window = static_cast<QWindow *>(watched);
        // The event is delivered before the window's own handler runs, but
        // the platform has marked the window exposed already.
        if (!window->parent() && window->isExposed())
            note(window, false);
    }
    return QObject::eventFilter(watched, event);
}

QJsonObject AutomationExposeWatch::report(const QString &name) const
{
    for (const Entry &entry : m_entries) {
        // Entries stand in the order they were noted, so the first one that passes is the earliest
        // of that name.
        if (!name.isEmpty() && entry.name != name)
            continue;
        return {{"ok", true},
                {"exposed", true},
                {"name", entry.name},
                {"class", entry.className},
                {"monotonicUs", entry.monotonicUs},
                {"early", entry.early}};
    }
    return {{"ok", true}, {"exposed", false}};
}
