#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

class IKWOCef;

// Records what a view reports, connected by signal signature the way the
// client connects to views it only knows as IKWOCef.
class ViewProbe : public QObject
{
    Q_OBJECT
public:
    struct Call
    {
        QString method;
        QVariantList arguments;
    };
    struct Error
    {
        int code;
        QString message;
        QString url;
    };
    struct Resource
    {
        int status;
        QString url;
        qint64 length;
    };
    struct Console
    {
        int level;
        QString message;
    };

    explicit ViewProbe(IKWOCef *view);

    // Waits (bounded) for a call of method and returns its arguments.
    bool waitForCall(const QString &method, int timeoutMs = 15000) const;
    QVariantList argumentsOf(const QString &method) const;
    QStringList methods() const;
    bool waitForTitle(const QString &title, int timeoutMs = 15000) const;
    // Navigates and waits until loading ended.
    bool load(const QString &url, int timeoutMs = 15000);

    QVector<Call> calls;
    QStringList titles;
    QVector<int> loadEnds;
    QVector<Error> errors;
    QVector<Resource> resources;
    QVector<Console> consoles;
    QStringList popups;
    int loadsFinished = 0;
    // When set, every signal is also written here as "signal:<what>".
    QStringList *journal = nullptr;

public slots:
    void slotInvokeMethodNotify(const QString &method, const QVariantList &arguments);
    void slotTitleChange(const QString &title);
    void slotLoadEnd(int status);
    void slotLoadError(int code, const QString &message, const QString &url);
    void slotLoadingStateChanged(bool isLoading, bool canGoBack, bool canGoForward);
    void slotOnResourceLoadComplete(int status, QString url, qint64 length);
    void slotOnConsoleMessage(int level, const QString &message, const QString &source, int line);
    void slotBeforePopup(const QString &url);

private:
    IKWOCef *m_view;
};
