#pragma once

#include <trellis/PopupWidget.h>
#include <QPixmap>

class QLabel;

// A small white popup card with a QR picture and a hint line and an account
// line under it. The owner adds the popup flag, fills, places and shows it.
class QRCodeWidget : public PopupWidget
{
    Q_OBJECT
public:
    explicit QRCodeWidget(QWidget *parent = nullptr);

    void setImagePath(const QString &path);
    void setImageBase64(const QByteArray &base64);
    void setHintText(const QString &text);
    void setAccountText(const QString &text);
    QString accountText() const;
    QString hintText() const;
    QString imagePath() const { return m_imagePath; }
    bool isImageNull() const { return m_picture.isNull(); }
    bool isImagePathEmpty() const { return m_imagePath.isEmpty(); }
    void clearContent();
    QLabel *pictureLabel() const { return m_pictureLabel; }

private:
    QLabel *m_pictureLabel = nullptr;
    QLabel *m_hintLabel = nullptr;
    QLabel *m_accountLabel = nullptr;
    QString m_imagePath;
    QPixmap m_picture;
};
