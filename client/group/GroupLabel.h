#pragma once

#include <QWidget>

class GroupAnimationLabel;
class QLabel;

// One member slot of a group: round photo in a halo, check mark and name.
// It is free until it receives a name or a photo.
class GroupLabel : public QWidget
{
    Q_OBJECT
public:
    explicit GroupLabel(QWidget *parent = nullptr);

    // A non-empty name, elided to the slot's width with the full name as tip.
    void setName(const QString &name);
    // A non-empty picture path; an unreadable file leaves the grey disc.
    void setPhoto(const QString &path);
    void setCheckVisible(bool visible);
    void setNameVisible(bool visible);
    void setHalo(bool on);
    void setAvatarMargin(int margin);
    void setAvatarRadius(double radius);
    bool isFree() const { return m_free; }

    QLabel *nameLabel() const { return m_name; }
    QLabel *checkMark() const { return m_check; }
    GroupAnimationLabel *photo() const { return m_photo; }
    QString photoPath() const { return m_photoPath; }
    QWidget *haloFrame() const { return m_halo; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_halo;
    GroupAnimationLabel *m_photo;
    QLabel *m_check;
    QLabel *m_name;
    QString m_photoPath;
    bool m_free = true;
    bool m_showCheck = true;
};
