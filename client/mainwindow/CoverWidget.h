#pragma once

#include <QWidget>

namespace kwowidgets {
class Loading;
}

// The half-dark loading cover "加载中" that the main window lays over its
// page while a course list or course detail loads: a child of the window
// (a translucent window of its own would be drawn opaque black where no
// compositing window manager runs).
class CoverWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CoverWidget(QWidget *parent = nullptr);

    // Shows or hides the cover with its animation; a repeated request does
    // nothing.
    void setLoadingVisible(bool show);
    kwowidgets::Loading *loading() const { return m_loading; }

private:
    kwowidgets::Loading *m_loading = nullptr;
};
