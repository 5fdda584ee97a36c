#pragma once

#include "trellis/trellis_global.h"

#include <QLabel>

// A label that shows a picture scaled to a size with rounded corners, drawn
// at the screen's pixel ratio so it stays sharp. A radius of half the side
// gives a round picture.
class TRELLIS_EXPORT AHighDefinitionIcon : public QLabel
{
    Q_OBJECT
public:
    explicit AHighDefinitionIcon(QWidget *parent = nullptr);

    // The largest picture decoded, in pixels (width times height).
    static constexpr qint64 kMaxPixels = 8 * 1024 * 1024;

    // Returns false (and keeps the current picture) when the file cannot be
    // read or its picture is larger than kMaxPixels.
    bool setIconInfo(const QString &path, const QSize &size, int radius);
    QString iconPath() const { return m_path; }

private:
    QString m_path;
};
