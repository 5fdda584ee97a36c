#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

// The camera, speaker and microphone tabs with their result marks.
class deviceWidget : public QWidget
{
    Q_OBJECT
public:
    explicit deviceWidget(QWidget *parent = nullptr);

    void selectTab(const QString &pageName);
    void setCameraResult(bool passed);
    void setSpeakerResult(bool passed);
    void setMicrophoneResult(bool passed);

    // 0 camera, 1 speaker, 2 microphone.
    QToolButton *tab(int index) const;
    QLabel *mark(int index) const;
    // The page name of the highlighted tab; empty when none is.
    QString selectedTab() const { return m_selected; }
    // "success", "fail" or "" (hidden) for a tab's mark.
    QString markState(int index) const;

signals:
    void deviceClicked(int device);

private:
    void setMark(int index, bool passed);

    QToolButton *m_tabs[3] = {};
    QLabel *m_marks[3] = {};
    QString m_markStates[3];
    QString m_selected;
};
