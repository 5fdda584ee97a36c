#pragma once

class QWidget;

namespace kwocards {

// Makes the cards' own pictures reachable: registers the library's resources
// and appends them to the "imageDir" search path behind the folders the
// client sets up, so a delivered picture wins over the plain one. Cheap to
// call again; every card calls it before it loads a picture.
void ensureCardPictures();

// Registers the cards' numeral font "./Alibaba-PuHuiTi-Heavy.ttf" of the
// working folder once per program (a missing file is left alone).
void registerCardFont();

// Paints the widget's style sheet background; for translucent cards, whose
// background Qt does not paint by itself.
void paintStyledBackground(QWidget *widget);

} // namespace kwocards
