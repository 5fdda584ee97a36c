#pragma once

#include "services/KWORequestsUnderWay.h"

#include <QJsonObject>
#include <QWidget>

class IKWOHttpOperator;
class QPushButton;

// The "举报" button laid over a teammate speaker's video tile. A click asks
// the school API whether the speaker may be reported, then fetches the
// report reasons and hands them with the speaker's info to the classroom
// window (signalShowReportWidget). Only replies to this widget's own
// requests (by their request id) move the chain on.
class SpeakControlReportWidget : public QWidget
{
    Q_OBJECT
public:
    explicit SpeakControlReportWidget(QWidget *parent = nullptr);

    void setInfo(const QJsonObject &info);
    QJsonObject info() const { return m_info; }
    // Moves the widget to another operator (not owned); tests use it.
    void setHttpOperator(IKWOHttpOperator *httpOperator) { m_http.setOperator(httpOperator); }

    bool isCheckPending() const { return m_checkId >= 0; }
    bool isTypesPending() const { return m_typesId >= 0; }
    QPushButton *reportButton() const { return m_button; }

signals:
    void popupReportWidget();
    void signalUserKickOff(QString errorCode);
    void signalShowReportWidget(QJsonObject info);
    void signalShowToast(QString text);

public slots:
    void onReportBtnClicked();
    // The answers to this button's own check and reasons requests, and
    // their failures.
    void slotAnswered(int requestId, const QString &api, const QJsonObject &jsonObj);
    void slotFailed(int requestId, const QString &api, KWORequestsUnderWay::Failure why, int status);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void httpCheckReportStudent();
    void httpGetReportType();

    QWidget *m_panel = nullptr;
    QPushButton *m_button = nullptr;
    KWORequestsUnderWay m_http;
    QJsonObject m_info;
    int m_typesId = -1; // the pending reasons request, -1 when none
    int m_checkId = -1; // the pending check request, -1 when none
};
