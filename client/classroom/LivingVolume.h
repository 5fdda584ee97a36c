#pragma once

#include <trellis/PopupWidget.h>

class ASlider;

// The playback volume popup of the bottom bar: one vertical slider, 0 to
// 100, whose look follows its value. Closes itself when it loses the focus.
class LivingVolume : public PopupWidget
{
    Q_OBJECT

public:
    explicit LivingVolume(QWidget *parent = nullptr);

    void setVolume(int volume);
    ASlider *slider() const { return m_slider; }

signals:
    void signalVolumeChanged(int volume);

protected:
    bool event(QEvent *event) override;

private:
    void onValueChanged(int value);

    ASlider *m_slider = nullptr;
};
