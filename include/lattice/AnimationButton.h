#pragma once

#include "lattice/lattice_global.h"

#include <QAbstractButton>
#include <QPixmap>

class QVariantAnimation;

// A button drawn from a picture set: <prefix>.png in the normal state and,
// when present, <prefix>_hover.png, <prefix>_pressed.png and
// <prefix>_disabled.png (a missing one falls back to the normal picture).
// Its size hint is that of the normal picture. Every click gives the picture
// a short squeeze-and-spring animation and emits sigButtonClicked once.
class LATTICE_EXPORT AnimationButton : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int BounceMs = 240;

    explicit AnimationButton(const QString &picturePrefix, QWidget *parent = nullptr);

    QString picturePrefix() const { return m_prefix; }
    // The picture of the current state (hovered, pressed, disabled or normal).
    const QPixmap &currentPicture() const;
    // Scale of the picture: 1 at rest, below 1 while a click springs back.
    qreal pictureScale() const { return m_scale; }
    bool isBouncing() const;

    QSize sizeHint() const override;

signals:
    void sigButtonClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void startBounce();

    QString m_prefix;
    QPixmap m_normal, m_hover, m_pressed, m_disabled;
    QVariantAnimation *m_bounce;
    qreal m_scale = 1.0;
    bool m_hovered = false;
};
