#pragma once

#include <QJsonObject>
#include <QMap>
#include <QTimer>
#include <QWidget>

class AHighDefinitionIcon;
class ATabWidget;
class LearningFilesWidget;
class LessonItemWidget;
class PopupBtn;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRCodeWidget;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class TitleWidget;

// The page of one course: title bar with a back button, a header with the
// course name, dates, number of lessons, teacher photos and the optional
// WeChat button, and two tabs: the lesson catalogue (one lesson row per
// lesson, the current one marked and scrolled to) and the learning
// materials. The main window fills it from the school API and routes the
// download notices and live-status changes into it; the page relays the
// rows' requests to open a live lesson or a replay.
class LessonWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int RowHeight = 90;
    // A course has at most a few hundred lessons: rows beyond this many are
    // not built.
    static constexpr int MaxLessonRows = 500;
    static constexpr int WeChatIntervalMs = 5000;

    explicit LessonWidget(QWidget *parent = nullptr);

    void setCourseData(const QJsonObject &course);
    void setLearningFiles(const QJsonObject &files);
    // The learning-files folder changed: the materials are stored below it.
    void setLearningFolder(const QString &folder);
    void setTeacherWeChat(const QJsonObject &data);
    void updateLessonLiveStatus(const QString &rowName, int status);
    void setPage(int index);
    QString getCourseName() const { return m_courseName; }
    TitleWidget *getTitleBar() const { return m_titleBar; }
    void setTitleWindow(QWidget *mainWindow);

    void onDownloadFinished(bool succeed, const QJsonObject &info);
    void onDownloadPaused(const QJsonObject &info);
    void onDownloadProgress(const QJsonObject &info, int progress, const QString &downloadFileType);
    void onDownloadWait(const QJsonObject &info);

    // Marks the first running or coming lesson and scrolls it into view.
    void scrollToCurrentLesson();
    // Shortens the WeChat request limit (tests).
    void setWeChatInterval(int ms) { m_weChatTimer.setInterval(ms); }

    QString courseId() const { return m_courseId; }
    QWidget *contentPage() const { return m_contentPage; }
    QStackedLayout *pageStack() const { return m_pageStack; }
    QWidget *listContent() const { return m_listContent; }
    QScrollArea *listScroll() const { return m_listScroll; }
    LearningFilesWidget *filesWidget() const { return m_filesWidget; }
    ATabWidget *tabs() const { return m_tabs; }
    QWidget *catalogueTab() const { return m_catalogueTab; }
    QWidget *materialsTab() const { return m_materialsTab; }
    QVBoxLayout *listLayout() const { return m_listLayout; }
    QLabel *courseNameLabel() const { return m_courseNameLabel; }
    QLabel *courseInfoLabel() const { return m_courseInfoLabel; }
    QWidget *teacherRow() const { return m_teacherRow; }
    PopupBtn *weChatButton() const { return m_weChatButton; }
    QLabel *weChatText() const { return m_weChatText; }
    QRCodeWidget *weChatPopup() const { return m_weChatPopup; }
    QPushButton *backButton() const { return m_backButton; }
    QMap<QString, AHighDefinitionIcon *> teacherIcons() const { return m_teacherIcons; }
    QList<LessonItemWidget *> lessonRows() const;
    bool isWeChatEnabled() const { return m_weChatEnabled; }

public slots:
    void slotDownloadFinished(const QJsonObject &info);

signals:
    void requestForLivingSignal(const QJsonObject &lesson);
    void requestForReplaySignal(const QJsonObject &lesson);
    void addDotSignal(const QString &et_event, const QString &value);
    void signalStartDownload(const QJsonObject &downloadFile);
    void signalDownloadPause(const QJsonObject &downloadFile);
    void signalAddTeacherWeChat(const QString &courseId);
    void signalShowToast(const QString &text);
    void returnSignal();
    void colseSignal(bool close);
    void showLearningFilesWidget(const QJsonObject &files);
    void showDeviceSettingWidget();
    void signalShowFileSaveWidget();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private slots:
    void slotReturn();
    void slotTabWidgetCurrentIndex(int index);
    void slotAddTeacherWeChat();
    void slotAddTeacherWeChatEnabled();

private:
    QWidget *buildHeader();
    void buildTabs();
    QWidget *buildErrorPage();
    QWidget *makeTabLabel(const QString &text, int width, int height);
    void setUnderlines(bool catalogue);
    void clearTeachers();
    void clearCatalogue();
    void addTeacherItem(const QJsonObject &person, bool teacher);
    void fillTeacherItem(QWidget *item, const QString &id, const QString &name, const QString &photoPath, bool teacher);
    QWidget *buildFooter();
    void updateContentSize();
    void showWeChatPopup();

    TitleWidget *m_titleBar = nullptr;
    QWidget *m_contentPage = nullptr;
    QStackedLayout *m_pageStack = nullptr;
    QWidget *m_listContent = nullptr;
    QScrollArea *m_listScroll = nullptr;
    LearningFilesWidget *m_filesWidget = nullptr;
    ATabWidget *m_tabs = nullptr;
    QWidget *m_catalogueTab = nullptr;
    QWidget *m_materialsTab = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QLabel *m_courseNameLabel = nullptr;
    QLabel *m_courseInfoLabel = nullptr;
    QWidget *m_teacherRow = nullptr;
    QLabel *m_weChatText = nullptr;
    PopupBtn *m_weChatButton = nullptr;
    QRCodeWidget *m_weChatPopup = nullptr;
    QHBoxLayout *m_teacherLayout = nullptr;
    QMap<QString, AHighDefinitionIcon *> m_teacherIcons;
    QString m_courseName;
    QString m_courseId;
    QTimer m_weChatTimer;
    bool m_weChatEnabled = true;
    QPushButton *m_backButton = nullptr;
};
