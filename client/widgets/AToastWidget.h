#pragma once

#include <trellis/ABaseStyleWidget.h>

#include <QMetaObject>
#include <QTimer>

class QLabel;

// A dark rounded bubble of white text, centred over its host,
// that lets the mouse pass through and closes itself three seconds after the
// last showToast. Callers: showOver(window, text), or instance(),
// setParentWidget(window), setGeometry over the window, showToast(text),
// show().
class AToastWidget : public ABaseStyleWidget
{
    Q_OBJECT
public:
    static constexpr int DefaultLifeMs = 3000;

    // The program-wide toast, built on first use and destroyed when the
    // application object goes away.
    static AToastWidget *instance();
    // The program-wide toast over the whole of host, on top, showing text.
    static void showOver(QWidget *host, const QString &text);

    explicit AToastWidget(QWidget *parent = nullptr);
    ~AToastWidget() override;

    // Makes the toast a child of the host; when the host is destroyed the
    // toast is detached (not deleted). A new host replaces the old one's
    // watch, so destroying an earlier host leaves the toast where it is.
    void setParentWidget(QWidget *host);
    // Sets the text (wrapped to the host's width less 40 when wider; elided
    // when there is no host) and restarts the hide timer. Does not show the
    // toast.
    void showToast(const QString &text);

    QString displayedText() const;
    QLabel *textLabel() const { return m_label; }
    bool isHideTimerActive() const { return m_hideTimer.isActive(); }
    // Life time after the last showToast; 3000 ms unless changed.
    void setLifeTime(int ms) { m_lifeMs = ms; }

private:
    void detachFromHost();

    QLabel *m_label;
    QWidget *m_inner;
    QTimer m_hideTimer;
    int m_lifeMs = DefaultLifeMs;
    QMetaObject::Connection m_hostWatch;
};
