#pragma once

#include <trellis/ABaseStyleWidget.h>

#include <QVariantMap>

class AImageDownloader;
class ATalkItemWidget;
class QScrollArea;
class QScrollBar;
class QVBoxLayout;

// The dialogue of a voice talk, one line per sentence: the student's lines
// on the right, the partner's on the left. It tells which player is the
// student, highlights the current line and scrolls it to the top, reports
// when the current line is the student's own, shows each line's state and
// score on its avatar and fetches the two players' photos. The wheel
// scrolls only once review is enabled.
class ATalkListWidget : public ABaseStyleWidget
{
    Q_OBJECT
public:
    explicit ATalkListWidget(QWidget *parent = nullptr);

    // Builds the lines from "playInfo" and "topicList".
    void setTopic(const QVariantMap &topic);
    // The controller names the current sentence: "sentenceId" and "index".
    void talkItemChanged(const QVariantMap &change);
    void startNextTalk(bool isJumpOther);
    void setCurrentSpeaking(bool speaking);
    void recSource(const QString &score, const QString &id);
    bool isLastTurn() const;
    void enableReview();

    int currentIndex() const { return m_currentIndex; }
    int lineCount() const;
    ATalkItemWidget *line(int index) const;
    QVariantMap myPlayer() const { return m_myPlayer; }
    QVariantMap otherPlayer() const { return m_otherPlayer; }
    QScrollArea *scrollArea() const { return m_scrollArea; }
    bool reviewEnabled() const { return m_reviewEnabled; }

    // Eats the wheel on the list's viewport until review is enabled.
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void sigTurnIRead(QVariantMap mapReadInfo);

public slots:
    void slotImageReady(QString strPath, QVariantMap mapUserData);

private:
    void initUI();
    void setCurrentIndex(int index);
    ATalkItemWidget *findLine(const QString &id) const;

    QScrollArea *m_scrollArea = nullptr;
    QVBoxLayout *m_lines = nullptr;
    QWidget *m_column = nullptr;
    int m_currentIndex = 0;
    QScrollBar *m_scrollBar = nullptr;
    QVariantMap m_myPlayer;
    QVariantMap m_otherPlayer;
    AImageDownloader *m_myPhoto = nullptr;
    AImageDownloader *m_otherPhoto = nullptr;
    bool m_reviewEnabled = false;
};
