/*
 * Declares a popup whose entries only announce a choice: a click hides it and emits one of three
 * signals, and the owner does the rest.
 */
#pragma once

#include <trellis/PopupWidget.h>

class QPushButton;

// The settings popup of the title bar: device test, file storage and the
// render mode.
class SettingListWidget : public PopupWidget
{
    Q_OBJECT
public:
    explicit SettingListWidget(QWidget *parent = nullptr);

    QPushButton *deviceTestButton() const { return m_deviceTest; }
    QPushButton *fileSaveButton() const { return m_fileSave; }
    QPushButton *renderModeButton() const { return m_renderMode; }
    QString renderModeText() const { return m_renderModeText; }

signals:
    void showDeviceSettingWidget();
    void showFileSaveWidget();
    void showSwitchOpenglWidget();

private:
    QPushButton *makeEntry(const QString &iconSheet, const QString &text);

    QPushButton *m_deviceTest = nullptr;
    QPushButton *m_fileSave = nullptr;
    QPushButton *m_renderMode = nullptr;
    // Fixed at construction from the render property; renderModeText() returns this copy, not the
    // label's current text.
    QString m_renderModeText;
};
