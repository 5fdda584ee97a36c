#pragma once

#include "services/KWORequestsUnderWay.h"

#include <QJsonObject>
#include <QList>
#include <QTimer>
#include <QWidget>

class IKWOHttpOperator;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The report dialog: up to six reasons from the getReportType reply, an
// optional reason text of at most 100 characters with a live counter, and
// a submit button that posts reportStudent. It closes on the reply, on a
// transport error of the report request, on its close button or after
// 10000 ms without an answer.
class ReportWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ReasonCount = 6;
    static constexpr int TextLimit = 100;
    static constexpr int ReportTimeoutMs = 10000;

    explicit ReportWidget(QWidget *parent = nullptr);

    void updateCheckBtnText(const QJsonObject &reply);
    void setReportStudentId(const QString &id);
    void setSpeakMode(bool speakMode);
    // Moves the dialog to another operator (not owned); tests use it.
    void setHttpOperator(IKWOHttpOperator *httpOperator) { m_http.setOperator(httpOperator); }

    QList<QPushButton *> reasonButtons() const { return m_reasons; }
    QPushButton *submitButton() const { return m_submit; }
    QPushButton *closeButton() const { return m_close; }
    QPlainTextEdit *textEdit() const { return m_edit; }
    QLabel *counter() const { return m_counter; }
    QWidget *mainPanel() const { return m_main; }
    int reportType() const { return m_reportType; }
    bool isSpeakMode() const { return m_speakMode; }
    QString reportStudentId() const { return m_studentId; }
    const QTimer &reportTimer() const { return m_reportTimer; }

signals:
    void sigAddDot(QString et_event, QString value);
    void signalUserKickOff(QString errorCode);
    void signalShowToast(QString text);

public slots:
    void onSubmitBtnClicked();
    void slotGroupButtonClicked();
    void slotTextEditChanged();
    void slotHttpTimeout();
    // The answer to one of this dialog's reports, and a report's failure.
    void slotAnswered(int requestId, const QString &api, const QJsonObject &jsonObj);
    void slotFailed(int requestId, const QString &api, KWORequestsUnderWay::Failure why, int status);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void httpReort();
    void finish();

    QWidget *m_main = nullptr;
    QPushButton *m_close = nullptr;
    QList<QPushButton *> m_reasons;
    QPushButton *m_selected = nullptr;
    int m_reportType = 0;
    QPlainTextEdit *m_edit = nullptr;
    QLabel *m_counter = nullptr;
    QPushButton *m_submit = nullptr;
    QString m_studentId;
    bool m_speakMode = false;
    QTimer m_reportTimer;
    KWORequestsUnderWay m_http; // this dialog's reports
};
