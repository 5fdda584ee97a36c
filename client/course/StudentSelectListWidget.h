#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QPoint>
#include <QWidget>

class AListWidget;
class QLabel;
class QPushButton;
class StudentListItem;

// The card on which the user picks one of the students of a login account:
// frameless, always on top, application-modal; one row per student. A pick
// hands the student's object over and closes the card; the close button
// (or the window system) closes it without one, and says it was left so. Finished photo downloads are offered to it
// and put into the row whose photo key they carry.
class StudentSelectListWidget : public QWidget
{
    Q_OBJECT
public:
    explicit StudentSelectListWidget(QWidget *parent = nullptr);

    // Appends one row per student; rows already there stay.
    void setStudents(const QJsonArray &students);

    // The photo key of a student, as the downloaded photo's base name.
    static QString photoKeyOf(const QJsonObject &student);

    QPushButton *closeButton() const { return m_closeButton; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *subtitleLabel() const { return m_subtitleLabel; }
    AListWidget *list() const { return m_list; }
    QWidget *card() const { return m_card; }
    StudentListItem *row(int index) const;

public slots:
    void updateStudentPhoto(const QJsonObject &info);

signals:
    void selectedStuData(const QJsonObject &student);
    // Closed without a student picked.
    void leftWithoutPick();
    void profilePhoto(const QString &path);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QPushButton *m_closeButton = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_subtitleLabel = nullptr;
    AListWidget *m_list = nullptr;
    bool m_pressed = false;
    // The close under way follows a pick.
    bool m_picked = false;
    QPoint m_pressPoint;
    QWidget *m_card = nullptr;
};
