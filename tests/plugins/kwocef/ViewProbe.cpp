/*
 * Connects to a view's signals by their text signatures and stores what they carry, so that a test
 * can wait for it or look it up. The slots append to public containers, and the waiting methods
 * poll those containers until a match turns up or the time runs out. Entries are kept from one
 * page to the next, so a wait for something seen before returns at once unless the test clears the
 * list.
 */
#include "ViewProbe.h"

#include "kwocef/IKWOCef.h"
#include "QtTestHelpers.h"

#include <gtest/gtest.h>

ViewProbe::ViewProbe(IKWOCef *view)
    : m_view(view)
{
    QObject *object = view->getObject();
    bool ok = true;
    // A signature given as text is matched at run time, so a mismatch compiles and shows up only
    // as a failed connection. The "&=" does not short-circuit: the remaining signals are still
    // connected after one fails, and the check at the end reports them together.
    ok &= bool(connect(object, SIGNAL(signalInvokeMethodNotify(QString, QVariantList)), this,
                       SLOT(slotInvokeMethodNotify(QString, QVariantList))));
    ok &= bool(connect(object, SIGNAL(signalTitleChange(QString)), this, SLOT(slotTitleChange(QString))));
    ok &= bool(connect(object, SIGNAL(signalLoadEnd(int)), this, SLOT(slotLoadEnd(int))));
    ok &= bool(connect(object, SIGNAL(signalLoadError(int, QString, QString)), this,
                       SLOT(slotLoadError(int, QString, QString))));
    ok &= bool(connect(object, SIGNAL(signalLoadingStateChanged(bool, bool, bool)), this,
                       SLOT(slotLoadingStateChanged(bool, bool, bool))));
    ok &= bool(connect(object, SIGNAL(signalOnResourceLoadComplete(int, QString, qint64)), this,
                       SLOT(slotOnResourceLoadComplete(int, QString, qint64))));
    ok &= bool(connect(object, SIGNAL(signalOnConsoleMessage(int, QString, QString, int)), this,
                       SLOT(slotOnConsoleMessage(int, QString, QString, int))));
    ok &= bool(connect(object, SIGNAL(signalBeforePopup(QString)), this, SLOT(slotBeforePopup(QString))));
    EXPECT_TRUE(ok) << "a view signal could not be connected by its signature";
}

bool ViewProbe::waitForCall(const QString &method, int timeoutMs) const
{
    return testsupport::waitUntil([&] { return methods().contains(method); }, timeoutMs);
}

QVariantList ViewProbe::argumentsOf(const QString &method) const
{
    // The earliest call of that name wins; later ones have to be read from calls directly.
    for (const Call &call : calls) {
        if (call.method == method)
            return call.arguments;
    }
    // A method that was never called gives the same empty list as one called without arguments, so
    // wait for the call first.
    return {};
}

QStringList ViewProbe::methods() const
{
    QStringList names;
    for (const Call &call : calls)
        names << call.method;
    return names;
}

bool ViewProbe::waitForTitle(const QString &title, int timeoutMs) const
{
    return testsupport::waitUntil([&] { return titles.contains(title); }, timeoutMs);
}

bool ViewProbe::load(const QString &url, int timeoutMs)
{
    // Taken before navigating, so that an end reported during the call itself still counts.
    const int before = loadsFinished;
    m_view->navigateToUrl(url);
    return testsupport::waitUntil([&] { return loadsFinished > before; }, timeoutMs);
}

void ViewProbe::slotInvokeMethodNotify(const QString &method, const QVariantList &arguments)
{
    calls.append({method, arguments});
    if (journal)
        *journal << QStringLiteral("signal:") + method;
}

void ViewProbe::slotTitleChange(const QString &title)
{
    titles << title;
    if (journal)
        *journal << QStringLiteral("signal:title:") + title;
}

void ViewProbe::slotLoadEnd(int status)
{
    loadEnds << status;
    if (journal)
        *journal << QStringLiteral("signal:loadEnd");
}

void ViewProbe::slotLoadError(int code, const QString &message, const QString &url)
{
    errors.append({code, message, url});
}

void ViewProbe::slotLoadingStateChanged(bool isLoading, bool, bool)
{
    // The signal also comes when loading starts; counting just the ends lets load() wait for the
    // number to rise.
    if (!isLoading)
        ++loadsFinished;
}

void ViewProbe::slotOnResourceLoadComplete(int status, QString url, qint64 length)
{
    resources.append({status, url, length});
}

void ViewProbe::slotOnConsoleMessage(int level, const QString &message, const QString &, int)
{
    consoles.append({level, message});
}

void ViewProbe::slotBeforePopup(const QString &url)
{
    popups << url;
}
