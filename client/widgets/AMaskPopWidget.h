#pragma once

#include <trellis/ABaseStyleWidget.h>

class AColorRadiusButton;
class AImageButton;
class QLabel;

// A modal confirmation box on a dark translucent mask that covers its owner
// window: a main text, an optional grey second line, a green confirm button
// (accept) and, for popup type 1, a cancel button (reject).
class AMaskPopWidget : public ABaseStyleWidget
{
    Q_OBJECT
public:
    explicit AMaskPopWidget(QWidget *parent = nullptr);

    void setText(const QString &text);
    // An empty text leaves the second line as it is.
    void setSubText(const QString &text);
    void setButtonText(const QString &text);
    // Type 1 shows the cancel button; other types change nothing more.
    void setPopType(int type);
    int popType() const { return m_popType; }
    void setTextWordWrap(bool wrap, int width);

    QLabel *textLabel() const { return m_textLabel; }
    QLabel *subTextLabel() const { return m_subTextLabel; }
    AColorRadiusButton *confirmButton() const { return m_confirmButton; }
    AImageButton *cancelButton() const { return m_cancelButton; }
    // The white card that holds the texts and the buttons.
    QWidget *card() const { return m_center; }

private:
    QLabel *m_textLabel;
    AColorRadiusButton *m_confirmButton;
    int m_popType = 0;
    QLabel *m_subTextLabel;
    QWidget *m_center;
    AImageButton *m_cancelButton;
};
