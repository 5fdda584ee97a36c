#pragma once

#include <QWidget>

class QPushButton;

// The notice the classroom shows while the teacher has pushed a question: a
// green dot, "老师推题中..." and a button that fetches the question again
// ("重新获取") or reopens it ("查看题目"). While it is visible the classroom
// keeps its title bar up (application property "isHideTitle" false).
class CheckInteractiveProblemWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CheckInteractiveProblemWidget(QWidget *parent = nullptr);

    QString buttonText() const;
    void setViewQuestionText();
    QPushButton *checkButton() const { return m_checkButton; }

signals:
    void signalReacquireInteractiveProblem(QString text, bool reload, bool isBtnClicked);

public slots:
    void checkBtnClicked();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void initUi();

    QPushButton *m_checkButton = nullptr;
};
