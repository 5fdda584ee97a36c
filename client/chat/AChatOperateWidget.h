#pragma once

#include <trellis/ABaseStyleWidget.h>

class AImageButton;
class HoverDialog;
class PopupBtn;
class QLabel;
class QStackedWidget;
class QTextEdit;

// The bar with which the student writes to the class chat: a filter button
// (only the teachers' messages), a hot-word button with the emoji popup, a
// rounded one-line input with a send button, and a second page with a notice
// while the teacher has closed the discussion. It only collects input and
// raises signals; the chat logic decides what is sent and clears the input.
// The input holds at most 60 bytes in GB18030.
class QHBoxLayout;

class AChatOperateWidget : public ABaseStyleWidget
{
    Q_OBJECT
public:
    // Colour sets: 0 dark ("black"), 1 light on dark ("white"), 2 grey.
    explicit AChatOperateWidget(int mode, QWidget *parent = nullptr);

    static constexpr int MaxInputBytes = 60;

    // Greys the hot-word button, the input and the send button.
    void setInputDisabled(bool disabled);
    // Input page when enabled, the mute notice when not.
    void setDiscussionEnabled(bool enabled);
    void clearInput();
    bool isFilterChecked() const;

    int mode() const { return m_mode; }
    QTextEdit *textEdit() const { return m_textEdit; }
    AImageButton *filterButton() const { return m_filterButton; }
    PopupBtn *hotButton() const { return m_hotButton; }
    AImageButton *sendButton() const { return m_sendButton; }
    HoverDialog *popup() const { return m_popup; }
    QStackedWidget *pages() const { return m_pages; }
    QLabel *muteNotice() const { return m_muteNotice; }

signals:
    void sigHotButtonClicked();
    void sigHotWordSend(QString strHot);
    void sigFilterToggled(bool checked);
    void sigSendButtonClicked(QString strText);
    void sigEnterSendMsg(QString Msg);
    void sigToastTip(QString strTip);
    void sigAddDot(QString et_event, QString value);

public slots:
    void onHotButtonClicked();
    void onSendButtonClicked();
    void onHotWordSend(QString strHotWord);
    void textEditChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Gives the text its room in a row that wide: the gaps between the
    // buttons narrow first, then the hot-word button folds away.
    void fitToWidth(int width);

    AImageButton *m_filterButton = nullptr;
    PopupBtn *m_hotButton = nullptr;
    QTextEdit *m_textEdit = nullptr;
    AImageButton *m_sendButton = nullptr;
    HoverDialog *m_popup = nullptr;
    QWidget *m_inputContainer = nullptr;
    int m_mode = 0;
    QStackedWidget *m_pages = nullptr;
    QLabel *m_muteNotice = nullptr;
    QHBoxLayout *m_outerRow = nullptr;
    QHBoxLayout *m_inputRow = nullptr;
};
