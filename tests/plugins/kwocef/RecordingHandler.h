/*
 * Stores what a view tells its handler, so that a test can read it back afterwards. Most
 * notifications become short tagged strings in one shared list, which keeps their relative order;
 * queries and progress values go into lists of their own and so have no place in that order.
 */
#pragma once

#include "kwocef/IKWOCefHandler.h"

#include <QObject>
#include <QStringList>
#include <QVector>

// A handler that writes every call into a list, answers queries with
// "answer:" + request, and can note the order against a view's signals.
class RecordingHandler : public IKWOCefHandler
{
public:
    void onLoadingStateChanged(bool isLoading, bool, bool) override
    {
        // The flag is formatted as a number, giving "loadingState:1" and "loadingState:0".
        events << QStringLiteral("loadingState:%1").arg(isLoading);
    }
    void onLoadStart() override { events << QStringLiteral("loadStart"); }
    void onLoadEnd(int) override { events << QStringLiteral("loadEnd"); }
    void onLoadError(int, const QString &, const QString &) override { events << QStringLiteral("loadError"); }
    void onInvokeMethodNotify(int browserId, int frameId, const QString &method, const QVariantList &) override
    {
        // The ids of the latest call replace the earlier ones; -1 means that no call has come yet.
        lastBrowserId = browserId;
        lastFrameId = frameId;
        events << QStringLiteral("handler:") + method;
    }
    QString onQueryRequest(const QString &request) override
    {
        queries << request;
        return QStringLiteral("answer:") + request;
    }
    void onLoadingProgressChange(double progress) override { progress_ << progress; }
    void onBeforePopup(const QString &url) override { events << QStringLiteral("popup:") + url; }
    void onTitleChange(const QString &title) override { events << QStringLiteral("title:") + title; }

    QStringList events;
    QStringList queries;
    QVector<double> progress_;
    int lastBrowserId = -1;
    int lastFrameId = -1;
};
