#pragma once

#include <trellis/ABaseStyleWidget.h>

#include <QColor>
#include <QPixmap>
#include <QPoint>
#include <QString>

class ALabel;
class QLabel;

// The "+N" gold pill that pops up where gold is earned: the gold icon, a
// plus sign and the number on a half-transparent black pill. Owners fade it
// through the "alpha" property and fly gold from or to goldIconCenter().
class AGoldAddWidget : public ABaseStyleWidget
{
    Q_OBJECT
    Q_PROPERTY(float alpha READ alpha WRITE setAlpha)
public:
    explicit AGoldAddWidget(QWidget *parent = nullptr);

    float alpha() const { return m_alpha; }
    void setAlpha(float alpha);

    // Shows "+" and the number.
    void setGoldNum(int num);
    // Hides "+" and shows the text in place of the number.
    void setText(const QString &text);
    void setTextColor(const QColor &color);
    void setFontFamily(const QString &family);
    void setFontSize(int px);

    // The gold icon's centre in global screen coordinates.
    QPoint goldIconCenter() const;

    ALabel *iconLabel() const { return m_icon; }
    QLabel *plusLabel() const { return m_plus; }
    QLabel *numberLabel() const { return m_number; }

private:
    void restyleText();

    ALabel *m_icon;
    QLabel *m_plus;
    QLabel *m_number;
    QPixmap m_gold;
    float m_alpha = 0;
    QColor m_textColor{QStringLiteral("#FFFFFF")};
    QString m_fontFamily;
    int m_fontSize = 34;
};
