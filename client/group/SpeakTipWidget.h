#pragma once

#include <QWidget>

class QLabel;

// The speech bubble above the speaker's video with a star and a logo: the
// panel's short tips (whose turn it is, the microphone state, ...). The
// tips are this program's own texts, some with coloured spans.
class SpeakTipWidget : public QWidget
{
    Q_OBJECT
public:
    explicit SpeakTipWidget(QWidget *parent = nullptr);

    void setText(const QString &text);
    // 1 the surprise logo, anything else the error logo.
    void setLogo(int logo);

    QString text() const;
    QLabel *contentLabel() const { return m_content; }
    QLabel *logoLabel() const { return m_logo; }
    QLabel *starLabel() const { return m_star; }
    QLabel *bubbleLabel() const { return m_background; }

    // Where the bubble starts and ends across the tip.
    static constexpr int BubbleLeft = 36;
    static constexpr int BubbleRight = 214;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_bubbleLayer = nullptr;
    QWidget *m_decorationLayer = nullptr;
    QLabel *m_background = nullptr;
    QLabel *m_content = nullptr;
    QLabel *m_star = nullptr;
    QLabel *m_logo = nullptr;
};
