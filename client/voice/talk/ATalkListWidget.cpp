/*
 * Builds a scrollable column of line widgets from a topic record and moves a current index through
 * it. setTopic settles which player is the student and so the side of each line. After that
 * talkItemChanged or startNextTalk moves the index, both through setCurrentIndex, and the
 * student's own line is announced with sigTurnIRead before the move. Scores and photos come
 * separately and find their lines by sentence id and by player record.
 */
#include "voice/talk/ATalkListWidget.h"
#include "lesson/ClassroomValues.h"

#include "common/AppPropertyKeys.h"
#include "voice/talk/ATalkItemWidget.h"

#include "services/AImageDownloader.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
QVariantMap firstOf(const QVariantMap &playInfo, const char *key)
{
    const QVariantList list = playInfo.value(QString::fromLatin1(key)).toList();
    return list.isEmpty() ? QVariantMap() : list.first().toMap();
}
} // namespace

ATalkListWidget::ATalkListWidget(QWidget *parent)
    : ABaseStyleWidget(parent)
{
    initUI();
    m_myPhoto = new AImageDownloader(this);
    m_otherPhoto = new AImageDownloader(this);
    connect(m_myPhoto, &AImageDownloader::sigImageReady, this, &ATalkListWidget::slotImageReady);
    connect(m_otherPhoto, &AImageDownloader::sigImageReady, this, &ATalkListWidget::slotImageReady);
}

void ATalkListWidget::initUI()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setStyleSheet(QStringLiteral("border:0px;background:transparent;"));
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setAttribute(Qt::WA_MouseTracking);
    m_scrollArea->viewport()->installEventFilter(this);
    layout->addWidget(m_scrollArea);

    m_column = new QWidget(m_scrollArea);
    auto *columnLayout = new QVBoxLayout(m_column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    m_lines = new QVBoxLayout;
    m_lines->setContentsMargins(0, 16, 0, 0);
    m_lines->setSpacing(0);
    // The lines have a layout of their own, apart from the stretch below them, so its count is the
    // number of lines and its positions are the line indexes.
    columnLayout->addLayout(m_lines);
    columnLayout->addStretch();
    m_scrollArea->setWidget(m_column);
    m_scrollBar = m_scrollArea->verticalScrollBar();
}

int ATalkListWidget::lineCount() const
{
    return m_lines->count();
}

ATalkItemWidget *ATalkListWidget::line(int index) const
{
    if (index < 0 || index >= m_lines->count())
        return nullptr;
    return qobject_cast<ATalkItemWidget *>(m_lines->itemAt(index)->widget());
}

void ATalkListWidget::setTopic(const QVariantMap &topic)
{
    const QVariantMap playInfo = topic.value(QStringLiteral("playInfo")).toMap();
    const QVariantMap playerA = firstOf(playInfo, "players");
    const QVariantMap playerB = firstOf(playInfo, "opponentPlayers");
    const QString me = qApp->property(kwo::appkey::QvzStudentId).toString();
    if (me == playerA.value(QStringLiteral("playerId")).toString()) {
        m_myPlayer = playerA;
        m_otherPlayer = playerB;
    } else if (me == playerB.value(QStringLiteral("playerId")).toString()) {
        m_myPlayer = playerB;
        m_otherPlayer = playerA;
    }
    const int myRole = classroom::countOf(QJsonValue::fromVariant(m_myPlayer.value(QStringLiteral("playerRole"))));

    // Taking from the end keeps the remaining indexes valid. A layout item does not own its
    // widget, so both are deleted.
    for (int i = m_lines->count() - 1; i >= 0; --i) {
        QLayoutItem *item = m_lines->takeAt(i);
        delete item->widget();
        delete item;
    }
    // With -1 no line is current, and startNextTalk then goes to index 0.
    m_currentIndex = -1;

    const QVariantList topicList = topic.value(QStringLiteral("topicList")).toList();
    for (const QVariant &entry : topicList) {
        const QVariantMap record = entry.toMap();
        const int side = classroom::countOf(QJsonValue::fromVariant(record.value(QStringLiteral("roleCode")))) == myRole
                             ? 1
                             : 0;
        auto *lineWidget = new ATalkItemWidget(side, m_column);
        // findLine looks a line up by this object name, and the user data set below is the record
        // that sigTurnIRead sends.
        lineWidget->setObjectName(record.value(QStringLiteral("id")).toString());
        lineWidget->setPlayerData(side == 1 ? m_myPlayer : m_otherPlayer);
        lineWidget->setContent(record);
        lineWidget->setUserData(record);
        // The test is for the key, not the value: a record without it keeps the item at -1, its
        // mark for no score yet.
        if (record.contains(QStringLiteral("score")))
            lineWidget->setScore(classroom::countOf(QJsonValue::fromVariant(record.value(QStringLiteral("score")))));
        m_lines->addWidget(lineWidget);
    }

    const QString myUrl = m_myPlayer.value(QStringLiteral("playerAvatarUrl")).toString();
    // The downloads start after the lines are built because slotImageReady gives a photo only to
    // lines that exist when it runs.
    if (!myUrl.isEmpty())
        m_myPhoto->downloadImage(myUrl, m_myPlayer.value(QStringLiteral("playerId")).toString(), m_myPlayer);
    const QString otherUrl = m_otherPlayer.value(QStringLiteral("playerAvatarUrl")).toString();
    if (!otherUrl.isEmpty())
        m_otherPhoto->downloadImage(otherUrl, m_otherPlayer.value(QStringLiteral("playerId")).toString(),
                                    m_otherPlayer);
}

void ATalkListWidget::slotImageReady(QString strPath, QVariantMap mapUserData)
{
    // Both downloaders report here, so the player record tells them apart. A photo whose record
    // matches neither current player, such as one from an earlier topic, is dropped.
    int side = -1;
    if (mapUserData == m_myPlayer)
        side = 1;
    else if (mapUserData == m_otherPlayer)
        side = 0;
    if (side < 0)
        return;
    for (int i = 0; i < lineCount(); ++i) {
        ATalkItemWidget *lineWidget = line(i);
        if (lineWidget && lineWidget->side() == side)
            lineWidget->setAvatar(strPath);
    }
}

void ATalkListWidget::setCurrentIndex(int index)
{
    // Setting the same index again skips the reset but still highlights the line and scrolls back
    // to it. An index without a line clears the old highlight and is stored, with no scrolling.
    if (m_currentIndex != index) {
        if (ATalkItemWidget *previous = line(m_currentIndex))
            previous->setHighlighted(false);
        m_currentIndex = index;
    }
    ATalkItemWidget *current = line(index);
    if (!current)
        return;
    current->setHighlighted(true);
    // Place the lines before reading the position of one of them.
    m_column->layout()->activate();
    // The first line sits 16 px down because of the top margin, so index 0 scrolls to 0 to keep
    // that gap in view.
    m_scrollBar->setValue(index == 0 ? 0 : current->y());
}

ATalkItemWidget *ATalkListWidget::findLine(const QString &id) const
{
    // An empty name would match any line.
    if (id.isEmpty())
        return nullptr;
    return findChild<ATalkItemWidget *>(id, Qt::FindChildrenRecursively);
}

void ATalkListWidget::talkItemChanged(const QVariantMap &change)
{
    const QString sentenceId = change.value(QStringLiteral("sentenceId")).toString();
    const int index = change.value(QStringLiteral("index")).toInt();
    ATalkItemWidget *found = findLine(sentenceId);
    // The id picks the record to report and the index picks the line to highlight, so both must
    // find a line. An absent index reads as 0.
    if (!found || index < 0 || index >= lineCount())
        return;
    if (found->side() == 1)
        emit sigTurnIRead(found->userData().toMap());
    setCurrentIndex(index);
}

void ATalkListWidget::startNextTalk(bool isJumpOther)
{
    qDebug() << "ATalkListWidget::startNextTalk";
    const int next = m_currentIndex + 1;
    ATalkItemWidget *nextLine = line(next);
    if (!nextLine)
        return;
    if (nextLine->side() == 1) {
        emit sigTurnIRead(nextLine->userData().toMap());
        setCurrentIndex(next);
        return;
    }
    if (!isJumpOther) {
        setCurrentIndex(next);
        return;
    }
    // The next line is already known to be the partner's, so the search starts one further on.
    // With sides 0, 1, 0, 0, 1 and index 1 current, it starts at 3 and stops at 4; without the
    // jump the index would go to 2. If no own line follows, the index stays.
    for (int position = m_currentIndex + 2; position < lineCount(); ++position) {
        qDebug() << "ATalkListWidget::startNextTalk" << isJumpOther << position;
        ATalkItemWidget *candidate = line(position);
        if (candidate && candidate->side() != 0) {
            emit sigTurnIRead(candidate->userData().toMap());
            setCurrentIndex(position);
            return;
        }
    }
}

void ATalkListWidget::setCurrentSpeaking(bool speaking)
{
    if (ATalkItemWidget *current = line(m_currentIndex))
        current->setSpeaking(speaking);
}

void ATalkListWidget::recSource(const QString &score, const QString &id)
{
    // Text that is no integer, an empty one included, converts to 0. An id without a line is
    // ignored.
    if (ATalkItemWidget *found = findLine(id))
        found->setScore(score.toInt(nullptr, 10));
}

bool ATalkListWidget::isLastTurn() const
{
    // The count is checked first because an empty list after setTopic has index -1, which would
    // equal 0 - 1.
    return lineCount() > 0 && m_currentIndex == lineCount() - 1;
}

void ATalkListWidget::enableReview()
{
    m_reviewEnabled = true;
    m_scrollBar->setValue(0);
}

bool ATalkListWidget::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true stops the wheel event before the viewport sees it. Scrolling through
    // m_scrollBar is not affected, so setCurrentIndex works before review too.
    if (watched == m_scrollArea->viewport() && !m_reviewEnabled && event->type() == QEvent::Wheel)
        return true;
    return ABaseStyleWidget::eventFilter(watched, event);
}
