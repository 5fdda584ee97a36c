#pragma once

#include <QJsonObject>
#include <QMap>
#include <QWidget>

class ABaseStyleWidget;
class AHighDefinitionIcon;
class QAbstractButton;
class QButtonGroup;
class QLabel;
class QPropertyAnimation;
class QPushButton;
class QStackedWidget;
class QTextEdit;
class TweenedAnimation;

// One page of the end-of-lesson evaluation: the teacher's photo and name, a
// question, three levels (1 perfect, 2 ordinary, 3 bad), the tags of the
// chosen level and, for the lecturer, a comment of at most 100 characters.
class TeacherEvaluationWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int CommentLimit = 100;

    explicit TeacherEvaluationWidget(QWidget *parent = nullptr);

    // False (and nothing changes) when the name, the question or the tag list is empty.
    bool setTeacherInfo(const QJsonObject &info);
    void setTeacherPhoto(const QString &path);
    QJsonObject evaluationResult() const;

    bool isLecturer() const;
    QAbstractButton *levelButton(int level) const;
    QList<QAbstractButton *> tagButtons(int level) const;
    QTextEdit *commentBox() const { return m_comment; }
    QPushButton *submitButton() const { return m_submit; }
    QLabel *nameLabel() const { return m_name; }
    QLabel *roleLabel() const { return m_role; }
    AHighDefinitionIcon *photo() const { return m_photo; }
    QWidget *detailsContent() const { return m_details; }
    QPropertyAnimation *sizeAnimation() const { return m_sizeAnimation; }

public slots:
    void showEvaluationContents(QAbstractButton *button);
    void evaluationDetailsBtnClicked();
    void textEditChanged();
    void valueChanged(const QVariant &value);

signals:
    void signalShowToast(QString text);
    void signalTeacherEvaluationFinished();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildPhoto();
    QWidget *buildCard();
    int chosenLevel() const;
    bool anyChecked(int level) const;

    AHighDefinitionIcon *m_photo = nullptr;
    QLabel *m_role = nullptr;
    QWidget *m_card = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_question = nullptr;
    QButtonGroup *m_levels = nullptr;
    ABaseStyleWidget *m_container = nullptr;
    QWidget *m_details = nullptr;
    TweenedAnimation *m_fade = nullptr;
    QStackedWidget *m_tagRows = nullptr;
    QTextEdit *m_comment = nullptr;
    QPushButton *m_submit = nullptr;
    QPropertyAnimation *m_sizeAnimation = nullptr;
    QAbstractButton *m_chosen = nullptr;
    bool m_levelChosenBefore = false;
    // Per level: each tag button and its recorded checked state.
    QMap<QAbstractButton *, bool> m_records[3];
};
