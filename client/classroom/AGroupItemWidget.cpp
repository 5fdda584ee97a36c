/*
 * A tile of fixed size that remembers which VideoUser it shows. setVideoUser() replaces the
 * pointer that videoUser() hands back, and null marks the tile as having no user. Mouse, paint and
 * resize events are passed on to QWidget, so the base class handling stays in force.
 */
#include "AGroupItemWidget.h"

#include "VideoUser.h"

AGroupItemWidget::AGroupItemWidget(QWidget *parent)
    : QWidget(parent)
{
    // Sets the minimum and maximum size together, so neither a layout nor a later resize() can
    // stretch the tile while this holds.
    setFixedSize(174, 132);
}

AGroupItemWidget::~AGroupItemWidget() = default;

void AGroupItemWidget::setVideoUser(VideoUser *user)
{
    // Only the pointer changes: the user set before is not deleted here, and a call with null is
    // how a tile is emptied.
    m_user = user;
}

VideoUser *AGroupItemWidget::videoUser() const
{
    return m_user;
}

void AGroupItemWidget::setHandupVisible(bool) {}
void AGroupItemWidget::refreshLocalVideo() {}
void AGroupItemWidget::httpCheckReportStudent() {}
void AGroupItemWidget::httpGetReportType() {}
void AGroupItemWidget::slotUserStateChanged(bool) {}
void AGroupItemWidget::slotAudioStateChanged(bool, bool) {}
void AGroupItemWidget::slotVideoStateChanged(bool) {}
void AGroupItemWidget::slotSpeakingStateChanged(bool) {}
void AGroupItemWidget::slotOnReceiveUserLike() {}
void AGroupItemWidget::slotStudentHandup(bool) {}
void AGroupItemWidget::slotTutorVideoStateChanged(bool) {}
void AGroupItemWidget::slotComboChanged(int) {}
void AGroupItemWidget::slotAudioTimerOut() {}
void AGroupItemWidget::slotReportTimerOut() {}
void AGroupItemWidget::slotBtnClicked(bool) {}
void AGroupItemWidget::slotRequestReturn(QString, QJsonObject, QString) {}
void AGroupItemWidget::slotHttpRequestError(QString, int, QString) {}
void AGroupItemWidget::mousePressEvent(QMouseEvent *event) { QWidget::mousePressEvent(event); }
void AGroupItemWidget::paintEvent(QPaintEvent *event) { QWidget::paintEvent(event); }
void AGroupItemWidget::resizeEvent(QResizeEvent *event) { QWidget::resizeEvent(event); }
void AGroupItemWidget::setVideoShown(bool) {}
void AGroupItemWidget::updateAudioIcon() {}
void AGroupItemWidget::showToast(const QString &) {}
