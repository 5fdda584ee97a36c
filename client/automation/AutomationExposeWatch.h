#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

class QWindow;

// Remembers when each top-level window of the program was first shown on
// screen (its first expose event), for the automation hook's "firstExpose"
// request: a start-up time measured from outside reads the moment on the
// machine's monotonic clock, the one it read itself before starting the
// program. Made by the hook (so only while KWO_AUTOMATION is set); keeps at
// most kMaxWindows entries and then stops watching.
class AutomationExposeWatch : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxWindows = 64;

    struct Entry
    {
        QString name;       // the window widget's object name (or the window's)
        QString className;  // the window widget's class (or the window's)
        double monotonicUs; // CLOCK_MONOTONIC, microseconds
        bool early;         // already shown when the watch began: the time is an upper bound
    };

    explicit AutomationExposeWatch(QObject *parent = nullptr);
    ~AutomationExposeWatch() override;

    // The watch of the hook that runs now; null when there is none.
    static AutomationExposeWatch *current();
    // CLOCK_MONOTONIC now, in microseconds.
    static double monotonicUs();

    const QVector<Entry> &entries() const { return m_entries; }
    // The reply of "firstExpose": the first window shown, or with a name the
    // first shown of that name; {"ok":true,"exposed":false} while none was.
    QJsonObject report(const QString &name) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void note(QWindow *window, bool early);
    bool seen(QWindow *window) const;

    QVector<Entry> m_entries;
    QVector<QPointer<QWindow>> m_windows;
    bool m_filtering = false;
};
