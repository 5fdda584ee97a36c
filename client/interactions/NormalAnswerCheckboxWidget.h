#pragma once

#include <QPoint>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

class QHBoxLayout;
class QPushButton;

// The answer card's option panel: a row of round letter buttons and the
// submit button on a panel at the bottom centre, which the student can drag
// inside the widget.
class NormalAnswerCheckboxWidget : public QWidget
{
    Q_OBJECT
public:
    // Between two options, and between the last option and the submit button.
    static constexpr int OptionGap = 40;
    explicit NormalAnswerCheckboxWidget(QWidget *parent = nullptr);

    // Appends an option button with the letter; it becomes the selected one.
    void addOption(const QString &letter);

    QWidget *panel() const { return m_panel; }
    QPushButton *submitButton() const { return m_submitButton; }
    QPushButton *selectedButton() const { return m_selectedButton; }
    // The option buttons in the order they were added.
    QList<QPushButton *> optionButtons() const;

signals:
    void submitBtnClicked(QString answer);

public slots:
    void optionBtnClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void initUi();
    void onSubmitClicked();

    QWidget *m_panel = nullptr;
    QHBoxLayout *m_optionLayout = nullptr;
    QPushButton *m_submitButton = nullptr;
    QPointer<QPushButton> m_selectedButton;
    bool m_dragging = false;
    QPoint m_pressPos;
};
