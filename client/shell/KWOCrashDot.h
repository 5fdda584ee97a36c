#pragma once

#include <QObject>
#include <QString>

// The analytics dot of a crash ("KWOZXJSDZXZB_95"): its value is made from
// the run's application properties and handed to the crash handler every
// time one of them changes, so that a crash stores the value as it stands;
// the next start sends the stored value and removes it.
class KWOCrashDot : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kDotId = "KWOZXJSDZXZB_95";
    // A stored value larger than this is not sent.
    static constexpr qint64 kMaxStoredSize = 64 * 1024;

    // Watches the application object's properties; call once the
    // application object exists.
    explicit KWOCrashDot(QObject *parent = nullptr);

    // The value (compact JSON) from the current application properties.
    static QString value();
    // Sends the value a crashed run stored in dumpDir, at once, through the
    // client's event tracking, then removes it. False when there is none.
    static bool sendPending(const QString &dumpDir);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
};
