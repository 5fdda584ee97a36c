#pragma once

#include <trellis/ABaseStyleWidget.h>

class ABorderLabel;
class AImageButton;
class APngAnimationLabel;
class QLabel;
class QVBoxLayout;

// A whole-page loading screen: light-blue background, a fox picture, an
// animated progress bar and, on demand, a text and a refresh button. The
// close button floats over the top-left corner.
class ALoadingPage : public ABaseStyleWidget
{
    Q_OBJECT
public:
    // Where the close and refresh buttons start from the page's corner.
    static constexpr int ButtonsLeft = 34;
    static constexpr int ButtonsTop = 32;

    explicit ALoadingPage(QWidget *parent = nullptr);

    // The band along the top that the host's title bar takes: the buttons
    // lie below it.
    void setTopInset(int inset);

    // Shows or hides the close button, the refresh button and the text.
    void setControlsVisible(bool visible);
    void startLoading();
    void stopLoading();
    bool userClosed() const;

    AImageButton *closeButton() const { return m_closeButton; }
    AImageButton *refreshButton() const { return m_refreshButton; }
    APngAnimationLabel *progress() const { return m_progress; }
    QLabel *textLabel() const { return m_textLabel; }

signals:
    void sigCloseButtonClicked();
    void sigRefreshButtonClicked();

private:
    AImageButton *m_closeButton;
    AImageButton *m_refreshButton;
    ABorderLabel *m_fox;
    APngAnimationLabel *m_progress;
    QLabel *m_textLabel;
    QVBoxLayout *m_buttons = nullptr;
    bool m_userClosed = false;
};
