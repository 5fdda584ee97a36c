#pragma once

#include "widgets/DefinitionType.h"

#include <QRect>
#include <QTimer>
#include <QWidget>

class ADefinitionPopWidget;
class AGoldWidget;
class ATextButton;
class PopupBtn;
class QLabel;
class QPushButton;
class ReacquireInteractiveProblemWidget;

// The title bar of the live classroom and replay windows: the lesson name
// centred over the bar and, at the right, the definition choice, the
// reacquire button, the lesson gold, the eye-protection switch and the
// minimise, maximise and close buttons. Turns presses into signals for its
// window and maximises or minimises the window that holds it.
class LivingRoomTitle : public QWidget
{
    Q_OBJECT

public:
    static constexpr int EyeLockMs = 3000;
    static constexpr int PopupLifeMs = 3000;

    explicit LivingRoomTitle(QWidget *parent = nullptr);

    void setLessonName(const QString &name);
    // Unchecks the eye-protection switch (no signal, no toast).
    void uncheckEyeProtection();
    void setDefinitionButtonVisible(bool visible);
    void setReacquireButtonVisible(bool visible);
    // The back button at the bar's left (hidden at first): a way out of
    // the room beside the close button.
    void setBackButtonVisible(bool visible);
    // Back to "高清", with "极速" offered or not; emits nothing.
    void resetDefinition(bool speedVisible);
    int currentDefinition() const;
    // Where flying gold lands, in global coordinates.
    QPoint getGoldPosition() const;
    void showTitle();
    void hideTitle();
    bool isTitleHidden() const;

    QPushButton *eyeButton() const { return m_eye; }
    QPushButton *minButton() const { return m_min; }
    QPushButton *maxButton() const { return m_max; }
    QPushButton *closeButton() const { return m_close; }
    QPushButton *backButton() const { return m_back; }
    PopupBtn *reacquireButton() const { return m_reacquire; }
    QLabel *nameLabel() const { return m_name; }
    AGoldWidget *goldWidget() const { return m_gold; }
    ATextButton *definitionButton() const { return m_definition; }
    ADefinitionPopWidget *definitionPopup() const { return m_definitionPopup; }
    ReacquireInteractiveProblemWidget *reacquirePopup() const { return m_reacquirePopup; }
    QTimer *popupCloseTimer() { return &m_popupTimer; }
    QTimer *eyeLockTimer() { return &m_eyeLock; }

signals:
    void sigAddDot(QString et_event, QString value);
    void sigVideoDefinitionChanged(Definition_Type eDefinitionType, QString strText);
    // Declared for the windows; the close button emits signalBack.
    void signalClose();
    void signalBack();
    void signalShowToast(QString text);
    void signalMaximizeClicked();
    void signalReacquireInteractiveProblem();

public slots:
    void slotBtnClicked(bool checked);
    void slotReacquireInteractiveProblem();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setupUi();
    void toggleMaximised();
    void toggleEyeProtection(bool checked);
    void openDefinitionPopup();
    void onDefinitionChanged(Definition_Type type, const QString &text);
    void onReacquireConfirmed();
    QWidget *hostWindow() const;

    QPushButton *m_eye = nullptr;
    QPushButton *m_min = nullptr;
    QPushButton *m_max = nullptr;
    QPushButton *m_close = nullptr;
    QPushButton *m_back = nullptr;
    PopupBtn *m_reacquire = nullptr;
    QLabel *m_name = nullptr;
    bool m_eyeToggleAllowed = true;
    AGoldWidget *m_gold = nullptr;
    QRect m_savedGeometry;
    ReacquireInteractiveProblemWidget *m_reacquirePopup = nullptr;
    QTimer m_popupTimer;
    QTimer m_eyeLock;
    ATextButton *m_definition = nullptr;
    ADefinitionPopWidget *m_definitionPopup = nullptr;
};
