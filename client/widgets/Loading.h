#pragma once

#include <QWidget>

class QLabel;

namespace kwowidgets {

class SequenceFramesMain;

// The rounded "loading" badge: a spinning sprite at the left and a short
// text at the right, sized to the text.
class Loading : public QWidget
{
    Q_OBJECT
public:
    explicit Loading(QWidget *parent = nullptr);

    void setText(const QString &text);

    QWidget *mainWidget() const { return main_widget; }
    QLabel *label() const { return lb_loading; }
    SequenceFramesMain *frames() const { return m_frames; }

private:
    void setupForm();

    QWidget *main_widget;
    QLabel *lb_loading;
    SequenceFramesMain *m_frames;
};

} // namespace kwowidgets
