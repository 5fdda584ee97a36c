/*
 * Declares a row widget that displays a student and also keeps two strings for its owner: a key
 * that matches a finished photo download to the row, and the path of that photo. Setting either
 * string leaves the picture as it is; setPhoto changes that.
 */
#pragma once

#include <QWidget>

class AHighDefinitionIcon;
class QLabel;

// One row of the student choice: photo, full name and institution. A click
// (press and release) emits studentData.
class StudentListItem : public QWidget
{
    Q_OBJECT
public:
    explicit StudentListItem(QWidget *parent = nullptr);

    void setStudentName(const QString &name);
    void setStudentProfile(const QString &profile);
    // Compared with the base name of a downloaded file, so it has to be set before downloads are
    // offered to the row.
    void setPhotoKey(const QString &key) { m_photoKey = key; }
    QString photoKey() const { return m_photoKey; }
    // Empty until a photo has arrived, and sent out in that state if the row is picked earlier.
    void setPhotoPath(const QString &path) { m_photoPath = path; }
    QString photoPath() const { return m_photoPath; }
    // Shows the picture when the file exists; otherwise nothing changes.
    void setPhoto(const QString &path);

    AHighDefinitionIcon *photo() const { return m_photo; }
    QLabel *studentNameLabel() const { return m_studentNameLabel; }
    QLabel *organizationLabel() const { return m_organizationLabel; }

    static QString plainStyle();

signals:
    // Carries no argument; StudentSelectListWidget captures the student's object in the connected
    // lambda instead.
    void studentData();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setElidedText(QLabel *label, const QString &text);

    AHighDefinitionIcon *m_photo = nullptr;
    QLabel *m_studentNameLabel = nullptr;
    QLabel *m_organizationLabel = nullptr;
    QString m_photoKey;
    QString m_photoPath;
};
