#pragma once

#include "interactions/TeacherEvaluationWidget.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

class IKWOResOperator;
class QPropertyAnimation;
class QPushButton;
class TweenedAnimation;

// The end-of-lesson evaluation dialog: the student rates the lecturer, then
// the tutor; both results go to the owner as one array, and once the owner
// reports that they were saved the dialog thanks the student and closes.
class EvaluationWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int FinishCloseMs = 3000;
    static constexpr int TransitionMs = 800;

    explicit EvaluationWidget(QWidget *parent = nullptr);

    void setEvaluationInfo(const QJsonObject &info);
    void showFinishPage();

    // Where the photo of a teacher is kept: a file in the first "pictureDir"
    // folder whose name is made safe; empty when no such folder is set up.
    static QString photoPath(const QString &teacherId, const QString &teacherName);

    TeacherEvaluationWidget *lecturerPage() const { return m_lecturerPage; }
    TeacherEvaluationWidget *tutorPage() const { return m_tutorPage; }
    TweenedAnimation *tweenCard() const { return m_tween; }
    QPropertyAnimation *geometryAnimation() const { return m_geometry; }
    QWidget *finishPage() const { return m_finishPage; }
    QWidget *contentLayer() const { return m_content; }
    QPushButton *closeButton() const { return m_close; }
    void setFinishCloseDelay(int ms) { m_finishCloseMs = ms; }
    // The band along the top that the host's title bar takes: the close
    // button lies below it.
    void setTopInset(int inset);

public slots:
    void slotLecturerEvaluationFinished();
    void slotTutorEvaluationFinished();
    void slotEvaluationFinished();
    void slotDownloadFinished(bool succeed, QJsonObject info);

signals:
    void signalSaveEvaluation(QJsonArray evaluationArray);
    void sglAddDot(QString et_event, QString value);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildFinishPage();
    void showToast(const QString &text);
    QRect centredPageRect() const;
    QString dotValue() const;

    QObject *m_resOperatorObject = nullptr;
    IKWOResOperator *m_resOperator = nullptr;
    QWidget *m_content;
    QWidget *m_tutorLayer;
    QWidget *m_lecturerLayer;
    QPointer<TeacherEvaluationWidget> m_lecturerPage;
    QPointer<TeacherEvaluationWidget> m_tutorPage;
    TweenedAnimation *m_tween;
    QPropertyAnimation *m_geometry;
    QWidget *m_finishPage;
    QPushButton *m_close;
    QString m_photoPaths[2]; // lecturer, tutor
    int m_finishCloseMs = FinishCloseMs;
    int m_topInset = 0;
};
