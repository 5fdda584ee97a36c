#pragma once

#include <QLabel>
#include <QMap>
#include <QPixmap>
#include <QStringList>

// The title line of a course card: an optional course-type tag, an optional
// subject badge and the course name over at most two lines (the second ends
// in "..." when the name does not fit). Rendered into a pixmap at the
// screen's pixel ratio so it stays sharp.
class CourseCardTitle : public QLabel
{
    Q_OBJECT
public:
    explicit CourseCardTitle(QWidget *parent = nullptr);

    void setTitleData(const QString &subject, const QString &name, int courseTypeFlag);

    QStringList lines() const { return m_lines; }
    QString subject() const { return m_subject; }
    QString name() const { return m_name; }
    int courseTypeFlag() const { return m_courseTypeFlag; }
    QPixmap picture() const { return m_picture; }
    // The x at which the first text line starts.
    int firstLineX() const;

private:
    void resetMetrics();
    QFont titleFont(int pixelSize) const;
    // Number of leading characters of text that fit into width, measured one
    // character at a time; *overflowed tells whether some did not fit.
    int fitCharCount(const QString &text, int width, bool *overflowed) const;
    void renderTitle();

    QString m_subject;
    QString m_name;
    QStringList m_lines;
    int m_courseTypeFlag = 1;

    int m_badgeWidth = 22;
    int m_badgeHeight = 24;
    int m_gap = 8;
    int m_lineSpacing = 4;
    int m_titleWidth = 400;
    int m_lineHeight = 28;
    int m_fontPixelSize = 24;
    int m_tagWidth = 50;
    int m_tagHeight = 24;

    QMap<QString, QString> m_subjectIcons;
    QPixmap m_picture;
};
