#pragma once

#include "updater/FramelessDialog.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace updater {

// The student-style progress window: a picture, "正在更新 n%" and a thin bar.
class StuMainWindow : public FramelessDialog
{
    Q_OBJECT
public:
    explicit StuMainWindow(QWidget *parent = nullptr);

    void setPercent(int percent);

signals:
    // The close button: the updater ends at once.
    void closeRequested();

public slots:
    void onBtnMinClicked();
    void onBtnCloseClicked();

private:
    QLabel *m_title = nullptr;
    QProgressBar *m_percent = nullptr;
};

} // namespace updater
