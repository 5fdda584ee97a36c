#pragma once

#include "trellis/ABaseStyleWidget.h"

#include <QPixmap>

// Shows one picture at its natural size. The path may be given with or
// without its ".png" extension. With fixSize the widget is fixed to the
// picture's size, otherwise only resized to it.
class TRELLIS_EXPORT ABorderLabel : public ABaseStyleWidget
{
    Q_OBJECT
public:
    ABorderLabel(const QString &imagePath, bool fixSize, QWidget *parent = nullptr);

    virtual void setImagePath(const QString &imagePath, bool fixSize);
    QString imagePath() const { return m_path; }
    const QPixmap &pixmap() const { return m_pixmap; }
    QSize sizeHint() const override;

    // Loads a picture given with or without its ".png" extension.
    static QPixmap loadPicture(const QString &path);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_path;
    QPixmap m_pixmap;
};
