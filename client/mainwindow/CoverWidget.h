#pragma once

#include <QWidget>

namespace kwowidgets {
class Loading;
}

// The half-dark loading cover "加载中" that the main window lays over
// itself while a course list or course detail loads: a frameless window of
// its own, owned by the main window.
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
