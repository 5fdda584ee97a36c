#pragma once

#include <QColor>
#include <QSize>

class QPainter;

// The frame that the client's frameless windows draw behind their content
// (home window, classroom window, link-mic pop-up): a dark rounded body
// 10 px inside the edges, a five-ring shadow fading outwards from 5 px and a
// rounded face 5 px inside the edges (white unless given).
class ShadowFrame
{
public:
    static void paint(QPainter &painter, const QSize &size, const QColor &face = Qt::white);
};
