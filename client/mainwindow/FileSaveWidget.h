#pragma once

#include <QWidget>

class QKeyEvent;
class QLabel;

// The modal dialog "文件存储" that shows the folder learning files are saved
// in and lets the student choose another one. The choice takes effect at
// once (application property "learningFilesPath" and Config.ini); the
// buttons only close the dialog, which then deletes itself.
class FileSaveWidget : public QWidget
{
    Q_OBJECT
public:
    explicit FileSaveWidget(QWidget *parent = nullptr);

    QLabel *pathLabel() const { return m_pathLabel; }
    // Takes folder as the new learning-files folder (what the chooser
    // returned; empty: cancelled). True when it changed.
    bool applyFolder(const QString &folder);

public slots:
    void changeFolder();

signals:
    // The learning-files folder is now folder.
    void folderChanged(const QString &folder);

protected:
    // Escape closes the dialog, as its ✕ does.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refreshLabel();

    QLabel *m_pathLabel = nullptr;
    QWidget *m_panel = nullptr;
};
