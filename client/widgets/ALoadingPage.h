#pragma once

#include <trellis/ABaseStyleWidget.h>

class ABorderLabel;
class AImageButton;
class APngAnimationLabel;
class QLabel;

// A whole-page loading screen: light-blue background, a fox picture, an
// animated progress bar and, on demand, a text and a refresh button. The
// close button floats over the top-left corner.
class ALoadingPage : public ABaseStyleWidget
{
    Q_OBJECT
public:
    explicit ALoadingPage(QWidget *parent = nullptr);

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
    bool m_userClosed = false;
};
