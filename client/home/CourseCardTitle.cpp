/*
 * Draws a course title into one pixmap: an optional tag, an optional subject badge and the name on
 * one or two lines. setTitleData resets the measures, splits the name with fitCharCount, sets the
 * label size and then calls renderTitle, which depends on all of these. Splitting works in logical
 * pixels, while drawing multiplies the measures by the screen's pixel ratio, and the label scales
 * the result back to its own size.
 */
#include "home/CourseCardTitle.h"

#include "home/HomeResources.h"

#include <QFontMetrics>
#include <QPainter>
#include <QtMath>

namespace {
const char *const kBoutiqueTag = "imageDir:/allCourse/boutique.png";
const char *const kSpecialTag = "imageDir:/allCourse/special.png";
const char *const kEllipsis = "...";

// Decides both whether a tag is drawn and whether the text moves right to make room, so the two
// cannot disagree.
bool hasTypeTag(int flag)
{
    return flag == 2 || flag == 3;
}
} // namespace

CourseCardTitle::CourseCardTitle(QWidget *parent)
    : QLabel(parent)
{
    kwohome::ensureHomePictures();
    setFixedSize(400, 28);
    m_subjectIcons = {
        {QStringLiteral("语"), QStringLiteral("imageDir:/allCourse/chinese.png")},
        {QStringLiteral("数"), QStringLiteral("imageDir:/allCourse/math.png")},
        {QStringLiteral("英"), QStringLiteral("imageDir:/allCourse/english.png")},
        {QStringLiteral("物"), QStringLiteral("imageDir:/allCourse/physics.png")},
        {QStringLiteral("化"), QStringLiteral("imageDir:/allCourse/chemistry.png")},
        {QStringLiteral("政"), QStringLiteral("imageDir:/allCourse/politics.png")},
        {QStringLiteral("历"), QStringLiteral("imageDir:/allCourse/history.png")},
        {QStringLiteral("地"), QStringLiteral("imageDir:/allCourse/geography.png")},
    };
    // At ratio 2 the pixmap for a 400 x 28 label is 800 x 56 and carries no ratio of its own, so
    // the label has to shrink it.
    setScaledContents(true);
}

void CourseCardTitle::resetMetrics()
{
    m_badgeWidth = 22;
    m_badgeHeight = 24;
    m_gap = 8;
    m_lineSpacing = 4;
    m_titleWidth = 400;
    m_lineHeight = 28;
    m_fontPixelSize = 24;
    m_tagWidth = 50;
    m_tagHeight = 24;
}

QFont CourseCardTitle::titleFont(int pixelSize) const
{
    QFont f = font();
    f.setPixelSize(pixelSize);
    f.setWeight(50);
    return f;
}

int CourseCardTitle::fitCharCount(const QString &text, int width, bool *overflowed) const
{
    const QFontMetrics metrics(titleFont(m_fontPixelSize));
    int sum = 0;
    for (int i = 0; i < text.size(); ++i) {
        sum += metrics.horizontalAdvance(text.at(i));
        // An exact fit still counts. With characters 24 wide and a width of 400, 16 take 384 and
        // the next would reach 408, so 16 is returned.
        if (sum > width) {
            *overflowed = true;
            return i;
        }
    }
    *overflowed = false;
    return text.size();
}

int CourseCardTitle::firstLineX() const
{
    // With tag and badge the text starts at 50 + 8 + 8 + 22 = 88; with the badge alone, at 30.
    int x = hasTypeTag(m_courseTypeFlag) ? m_tagWidth + m_gap : 0;
    if (!m_subject.isEmpty())
        x += m_gap + m_badgeWidth;
    return x;
}

void CourseCardTitle::setTitleData(const QString &subject, const QString &name, int courseTypeFlag)
{
    // Must come first, since the widths below are computed from these members.
    resetMetrics();
    m_lines.clear();
    m_subject = subject;
    m_name = name;
    m_courseTypeFlag = courseTypeFlag;

    if (!m_name.isEmpty()) {
        // With tag and badge 400 - 88 = 312 pixels remain; the second line starts at 0 and has no
        // such loss.
        const int firstWidth = m_titleWidth - firstLineX();
        bool overflowed = false;
        const int firstCount = fitCharCount(m_name, firstWidth, &overflowed);
        m_lines.append(m_name.left(firstCount));
        const QString rest = m_name.mid(firstCount);
        setFixedSize(m_titleWidth, m_lineHeight);
        if (!rest.isEmpty()) {
            const QFontMetrics metrics(titleFont(m_fontPixelSize));
            // Room for the dots is set aside before measuring, so a shortened second line with
            // "..." stays within the title width.
            const int secondWidth = m_titleWidth - metrics.horizontalAdvance(QLatin1String(kEllipsis));
            const int secondCount = fitCharCount(rest, secondWidth, &overflowed);
            QString second = rest.left(secondCount);
            if (overflowed)
                second += QLatin1String(kEllipsis);
            m_lines.append(second);
            // Two lines need 4 + 2 * 28 = 60 pixels. renderTitle takes the pixmap size from the
            // label, so the size has to be set before it runs.
            setFixedSize(m_titleWidth, m_lineSpacing + 2 * m_lineHeight);
        }
    }
    renderTitle();
}

void CourseCardTitle::renderTitle()
{
    // Rounded to a whole factor of at least 1: 1.25 gives 1 and 1.5 gives 2.
    const int ratio = qMax(1, qRound(devicePixelRatioF()));
    const int badgeW = m_badgeWidth * ratio, badgeH = m_badgeHeight * ratio, gap = m_gap * ratio;
    const int spacing = m_lineSpacing * ratio, lineH = m_lineHeight * ratio;
    const int tagW = m_tagWidth * ratio, tagH = m_tagHeight * ratio;
    const bool tagged = hasTypeTag(m_courseTypeFlag);

    QPixmap pixmap(size() * ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(QStringLiteral("#333333")));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QFont f = titleFont(m_fontPixelSize * ratio);
    painter.setFont(f);
    const QFontMetrics metrics(f);

    int y = 0;
    for (int i = 0; i < m_lines.size(); ++i) {
        int x = 0;
        if (i == 0) {
            // The scaled counterpart of firstLineX(), at ratio 2 it gives 176 instead of 88. A
            // change to one must be made in the other, or the line is split for a different width
            // than it is drawn in.
            x = (tagged ? tagW + gap : 0) + (m_subject.isEmpty() ? 0 : gap + badgeW);
        }
        const QRect rect(x, y, metrics.horizontalAdvance(m_lines.at(i)), lineH);
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, m_lines.at(i));
        y += spacing + lineH;
    }

    if (!m_subject.isEmpty()) {
        const QString path = m_subjectIcons.value(m_subject);
        if (!path.isEmpty()) {
            const QPixmap badge = QPixmap(path).scaled(badgeW, badgeH, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            painter.drawPixmap((tagged ? tagW + gap : 0) + 1, 2, badge);
        }
    }
    if (tagged) {
        const QString path = QLatin1String(m_courseTypeFlag == 2 ? kBoutiqueTag : kSpecialTag);
        const QPixmap tag = QPixmap(path).scaled(tagW, tagH, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        painter.drawPixmap(0, 2, tag);
    }
    // The painter has to finish before the pixmap is copied and shown.
    painter.end();

    m_picture = pixmap;
    setPixmap(m_picture);
}
