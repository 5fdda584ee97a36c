#pragma once

#include <QWidget>

class QLabel;

namespace kwowidgets {
class SequenceFrames;
}

// A small dark pill with a spinning sprite and the text "加载中...".
class ALoadingWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ALoadingWidget(QWidget *parent = nullptr);

    void startLoading();
    void stopLoading();

    kwowidgets::SequenceFrames *sprite() const { return m_frames; }
    QLabel *textLabel() const { return m_label; }

private:
    kwowidgets::SequenceFrames *m_frames;
    QLabel *m_label;
};
