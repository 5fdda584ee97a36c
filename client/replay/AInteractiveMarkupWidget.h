#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QWidget>

class AInteractiveMarkupItem;
class AListWidget;
class ATabWidget;
class IKWONetworkCenter;
class IKWOResOperator;
class QPushButton;
class QStackedLayout;
class QStackedWidget;

// The replay's marker panel: a tabbed list of the points of the lesson the
// student can jump to, the student's own marks (with their pictures) and the
// lesson's classroom interactions. Clicking an entry closes the panel and
// reports the second to seek to. Mark pictures are taken from the picture
// folder ("pictureDir") or fetched there through the network centre.
class AInteractiveMarkupWidget : public QWidget
{
    Q_OBJECT
public:
    // Status pages shown when a list has nothing to show.
    enum StatusPage { NoMarksPage = 0, LoadFailedPage = 1, NoInteractionsPage = 2 };
    // Lists and pictures are bounded: entries past these are left out, and
    // a picture larger than this is not shown.
    static constexpr int kMaxEntries = 500;
    static constexpr qint64 kMaxPictureBytes = 4 * 1024 * 1024;
    static constexpr int kMaxPictureSide = 4096;

    explicit AInteractiveMarkupWidget(QWidget *parent = nullptr);
    ~AInteractiveMarkupWidget() override;

    // The 16:9 flag of the replay layout; sets the width of the lists.
    void setWideLayout(bool wide);
    // Fills the interaction list from the player's breakpoints, last first.
    void setInteractList(const QJsonArray &breakpoints);
    // Fills the mark list from the marker-list reply, once until cleared.
    void updateMarkInfo(const QJsonObject &reply);
    // index 0: the status pages, 1: the tabs; marks picks the mark tab.
    void showMarkupPage(int index, bool marks);
    void setMarkTabVisible(bool visible);
    // Empties both lists and stops the pictures still awaited; what they
    // had fetched is removed.
    void clearDownloads();

    // Where a mark's picture lies: "<first pictureDir folder>/<name>.png",
    // the name made of the course, lesson and student ids and the mark's
    // moment as one safe file-name component. Empty when the moment is not
    // a number of milliseconds or no picture folder is set up.
    static QString markPicturePath(const QString &relativeTimePoint);
    // Whether the file is a picture small enough to show.
    static bool isUsablePicture(const QString &path);

    QStackedWidget *pageStack() const { return m_pages; }
    QStackedLayout *statusLayout() const { return m_statusLayout; }
    ATabWidget *tabWidget() const { return m_tabWidget; }
    AListWidget *markList() const { return m_markList; }
    AListWidget *interactList() const { return m_interactList; }
    QWidget *markTabIcon() const { return m_markIcon; }
    QWidget *interactTabIcon() const { return m_interactIcon; }
    QPushButton *reloadButton() const { return m_reloadButton; }
    const QList<QJsonObject> &pendingDownloads() const { return m_downloads; }

signals:
    void signalReload();
    void signalSeekTime(int seekTime);
    void signalDownloadPause(QJsonObject downloadFile);
    void signalShowVideoScrollBar(bool visible);

private slots:
    void slotLabelChangedIndex(int index);
    void slotDownloadFinished(bool bSucceed, QJsonObject info);
    void slotDownloadPasued(QJsonObject info);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void initUi();
    QWidget *createTabItem(const QString &caption, const QString &iconPath, QWidget **icon);
    AInteractiveMarkupItem *addItem(AListWidget *list, const QJsonObject &data);
    void showStatus(int page);
    void selectMarkTab();
    void selectInteractTab();
    void showNoMarks();
    void showNoInteractions();
    void setPicture(AInteractiveMarkupItem *item, const QString &file) const;
    // Whether a picture is already being fetched to that file.
    bool isPending(const QString &file) const;
    // Stops every awaited picture (each also reported by
    // signalDownloadPause) and forgets it.
    void stopDownloads();

    QStackedWidget *m_pages = nullptr;
    ATabWidget *m_tabWidget = nullptr;
    QWidget *m_statusHolder = nullptr;
    QStackedLayout *m_statusLayout = nullptr;
    AListWidget *m_markList = nullptr;
    AListWidget *m_interactList = nullptr;
    QWidget *m_markIcon = nullptr;
    QWidget *m_interactIcon = nullptr;
    QWidget *m_markTab = nullptr;
    QWidget *m_interactTab = nullptr;
    QPushButton *m_reloadButton = nullptr;
    bool m_wide = true;
    QList<QJsonObject> m_downloads;
    IKWONetworkCenter *m_networkCenter = nullptr;
    IKWOResOperator *m_resOperator = nullptr;
};
