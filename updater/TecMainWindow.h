#pragma once

#include "updater/FramelessDialog.h"

class QProgressBar;
class QTextEdit;

namespace updater {

// The teacher-style progress window: a bar above the update's description.
class TecMainWindow : public FramelessDialog
{
    Q_OBJECT
public:
    explicit TecMainWindow(QWidget *parent = nullptr);

    void setDescribe(const QString &text);
    QProgressBar *progressBar() const { return m_bar; }

private:
    QProgressBar *m_bar = nullptr;
    QTextEdit *m_describe = nullptr;
};

} // namespace updater
