#include "WidgetLegibility.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QLineEdit>
#include <QTextEdit>
#include <QHash>
#include <QLabel>
#include <QMetaObject>
#include <QStyle>
#include <QTextDocument>
#include <QtMath>

#include <cmath>
#include <vector>

namespace testsupport {

double luminance(QRgb colour)
{
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(colour)) + 0.7152 * channel(qGreen(colour)) + 0.0722 * channel(qBlue(colour));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

QRgb blend(const QColor &colour, QRgb ground)
{
    const double a = colour.alphaF();
    const auto mix = [a](int top, int under) { return qRound(top * a + under * (1.0 - a)); };
    return qRgb(mix(colour.red(), qRed(ground)), mix(colour.green(), qGreen(ground)),
                mix(colour.blue(), qBlue(ground)));
}

QRgb groundColour(const QImage &shot, const QRect &area, const QRect &leaveOut)
{
    QHash<QRgb, int> counts;
    const QRect inside = area & shot.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (!leaveOut.contains(x, y))
                ++counts[shot.pixel(x, y) | 0xFF000000u];
    QRgb best = qRgb(0, 0, 0);
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    }
    return best;
}

namespace {

struct ShownText
{
    const QWidget *widget;
    QString text;
    QRect area;    // where the text is drawn, in root's coordinates
    QRect visible; // the part of the widget that its ancestors up to root leave visible
    bool cut;
};

bool isShown(const QWidget *w, const QWidget *root)
{
    for (const QWidget *p = w; p && p != root; p = p->parentWidget())
        if (p->isHidden())
            return false;
    return true;
}

// Whether the widget lies in a scroll area's contents, where lines scrolled
// (partly) out of the viewport are clipped by design.
bool inScrolledContents(const QWidget *w, const QWidget *root)
{
    for (const QWidget *p = w->parentWidget(); p && p != root; p = p->parentWidget())
        if (const auto *area = qobject_cast<const QAbstractScrollArea *>(p->parentWidget()))
            if (area->viewport() == p)
                return true;
    return false;
}

QRect visiblePart(const QWidget *w, const QWidget *root)
{
    QRect r(w->mapTo(root, QPoint(0, 0)), w->size());
    for (const QWidget *p = w->parentWidget(); p && p != root; p = p->parentWidget())
        r &= QRect(p->mapTo(root, QPoint(0, 0)), p->size());
    return r & root->rect();
}

// A label's text: the size it needs (rich text through a document, as
// the label lays it out) and whether its rectangle holds it.
bool labelText(const QLabel *label, const QWidget *root, ShownText &out)
{
    const QString text = label->text();
    if (text.trimmed().isEmpty() || !label->pixmap(Qt::ReturnByValue).isNull())
        return false;
    const QRect box = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                     -label->margin());
    QSize need;
    const bool rich = label->textFormat() == Qt::RichText
                      || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (rich) {
        QTextDocument doc;
        doc.setDefaultFont(label->font());
        doc.setDocumentMargin(0);
        doc.setHtml(text);
        if (label->wordWrap())
            doc.setTextWidth(box.width());
        need = QSize(qCeil(doc.idealWidth()), qCeil(doc.size().height()));
    } else {
        const QFontMetrics fm = label->fontMetrics();
        const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        need = fm.boundingRect(label->wordWrap() ? box : QRect(0, 0, 100000, 100000), flags, text).size();
    }
    out.text = text;
    out.cut = need.width() > box.width() + 1 || need.height() > box.height() + 1 || text.contains(QChar(0x2026))
              || text.endsWith(QLatin1String("..."));
    const QRect drawn = QStyle::alignedRect(label->layoutDirection(),
                                            QStyle::visualAlignment(label->layoutDirection(), label->alignment()),
                                            need.boundedTo(box.size()), box);
    out.area = QRect(label->mapTo(root, drawn.topLeft()), drawn.size());
    return true;
}

bool buttonText(const QAbstractButton *button, const QWidget *root, ShownText &out)
{
    const QString text = button->text();
    if (text.trimmed().isEmpty())
        return false;
    const QFontMetrics fm = button->fontMetrics();
    const QSize need(fm.horizontalAdvance(text), fm.height());
    const QRect box = button->contentsRect();
    out.text = text;
    out.cut = need.width() > box.width() || need.height() > box.height();
    const QRect drawn = QStyle::alignedRect(button->layoutDirection(), Qt::AlignCenter, need.boundedTo(box.size()),
                                            box);
    out.area = QRect(button->mapTo(root, drawn.topLeft()), drawn.size());
    return true;
}

// The widget that paints a ground over the text's widget at that point
// (root's coordinates), or null: what the mouse finds there, or one of its
// parents below the text's own ancestors, with a background of its own.
const QWidget *coverOver(const QWidget *root, const QWidget *text, const QPoint &point)
{
    for (const QWidget *w = root->childAt(point); w && w != root && !w->isAncestorOf(text); w = w->parentWidget()) {
        if (w == text || text->isAncestorOf(w))
            return nullptr;
        if (w->autoFillBackground() || w->testAttribute(Qt::WA_StyledBackground)
            || w->testAttribute(Qt::WA_OpaquePaintEvent))
            return w;
    }
    return nullptr;
}

bool related(const QWidget *a, const QWidget *b)
{
    return a->isAncestorOf(b) || b->isAncestorOf(a);
}

} // namespace

QStringList legibilityFaults(const QWidget *root, const QImage &shot, double minContrast)
{
    std::vector<ShownText> texts;
    for (const QWidget *w : root->findChildren<QWidget *>()) {
        if (!isShown(w, root))
            continue;
        ShownText t{w, {}, {}, {}, false};
        bool found = false;
        if (const auto *label = qobject_cast<const QLabel *>(w))
            found = labelText(label, root, t);
        else if (const auto *button = qobject_cast<const QAbstractButton *>(w))
            found = buttonText(button, root, t);
        if (!found)
            continue;
        t.visible = visiblePart(w, root);
        // A line scrolled out of its list's view is not shown.
        if (!t.visible.contains(t.area) && inScrolledContents(w, root))
            continue;
        texts.push_back(t);
    }

    QStringList faults;
    const QImage picture = shot.convertToFormat(QImage::Format_RGB32);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const ShownText &t = texts[i];
        const QString name = QStringLiteral("\"%1\" at %2,%3").arg(t.text.left(40)).arg(t.area.x()).arg(t.area.y());
        if (t.cut)
            faults << name + QStringLiteral(": cut within its widget");
        else if (!t.visible.contains(t.area))
            faults << name + QStringLiteral(": runs out of the window or a widget around it");
        // What the mouse would find over the text's middle: the text's
        // widget (or a part of it), unless a widget built later covers it.
        if (const QWidget *cover = coverOver(root, t.widget, t.area.center()))
            faults << name + QStringLiteral(": hidden under %1").arg(QLatin1String(cover->metaObject()->className()));
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            if (!related(t.widget, texts[j].widget) && t.area.intersects(texts[j].area))
                faults << name + QStringLiteral(" overlaps \"%1\"").arg(texts[j].text.left(40));
        }
        // A disabled widget's faint text is meant to look so.
        const QColor colour = t.widget->palette().color(t.widget->foregroundRole());
        if (!t.widget->isEnabled() || colour.alpha() == 0 || t.area.isEmpty())
            continue;
        // The ground is what lies around the text: its glyphs may fill
        // most of its own rectangle.
        const QRgb ground = groundColour(picture, t.area.adjusted(-3, -3, 3, 3), t.area);
        const double ratio = contrast(blend(colour, ground), ground);
        if (ratio < minContrast)
            faults << name
                          + QStringLiteral(": %1 on %2, contrast %3")
                                .arg(colour.name(QColor::HexArgb), QColor(ground).name())
                                .arg(ratio, 0, 'f', 2);
    }
    return faults;
}

namespace {

QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// What a student clicks: Qt's buttons, sliders, fields and lists, a text
// view that takes input or links, and any other widget that announces its
// clicks (the painted buttons, the pictures that show the pointing hand).
bool isControl(const QWidget *w)
{
    if (const auto *text = qobject_cast<const QTextEdit *>(w))
        return !text->isReadOnly() || (text->textInteractionFlags() & Qt::LinksAccessibleByMouse);
    if (qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QAbstractSlider *>(w)
        || qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractItemView *>(w))
        return true;
    // A picture that could announce clicks is a control where it shows the
    // pointing hand.
    if (qobject_cast<const QLabel *>(w) && w->cursor().shape() != Qt::PointingHandCursor)
        return false;
    const QMetaObject *meta = w->metaObject();
    for (const char *signal : {"clicked()", "buttonClicked()", "labelClicked()"})
        if (meta->indexOfSignal(signal) >= 0)
            return true;
    return false;
}

QString controlName(const QWidget *w)
{
    QString name = QLatin1String(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        name += QLatin1Char('#') + w->objectName();
    if (const auto *button = qobject_cast<const QAbstractButton *>(w))
        if (!button->text().isEmpty())
            name += QStringLiteral(" \"%1\"").arg(button->text().left(40));
    return name;
}

} // namespace

QStringList placementFaults(const QWidget *window, const QWidget *popUp, const QRect &area)
{
    QStringList faults;
    const QRect place(popUp->mapTo(window, QPoint(0, 0)), popUp->size());
    if (!area.isNull() && !area.contains(place))
        faults << QStringLiteral("%1 at %2 leaves %3")
                      .arg(QLatin1String(popUp->metaObject()->className()), rectText(place), rectText(area));
    for (const QWidget *w : popUp->findChildren<QWidget *>()) {
        if (!isControl(w) || !isShown(w, popUp) || !w->isEnabled()
            || w->testAttribute(Qt::WA_TransparentForMouseEvents))
            continue;
        // A control inside another (a list's viewport, a spin box's field)
        // is reached with it.
        bool inner = false;
        for (const QWidget *p = w->parentWidget(); p && p != popUp; p = p->parentWidget())
            inner = inner || isControl(p);
        if (inner)
            continue;
        // A control scrolled out of its list's view is not there to click;
        // one partly in view is clicked in its visible part.
        const QRect whole(w->mapTo(window, QPoint(0, 0)), w->size());
        const QRect visible = visiblePart(w, window);
        const bool scrolled = inScrolledContents(w, window);
        if (scrolled && visible.isEmpty())
            continue;
        const QPoint centre = scrolled ? visible.center() : whole.center();
        const QWidget *hit = window->rect().contains(centre) ? window->childAt(centre) : nullptr;
        if (hit && (hit == w || w->isAncestorOf(hit)))
            continue;
        faults << QStringLiteral("%1 at %2: a click at its centre reaches %3")
                      .arg(controlName(w), rectText(QRect(w->mapTo(window, QPoint(0, 0)), w->size())),
                           hit ? controlName(hit) : QStringLiteral("nothing (outside the window)"));
    }
    return faults;
}

} // namespace testsupport
