#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>

class IKWOCef;
class IKWOCefManager;
class QThread;

// Starts the browser engine before the first web page needs it, in steps
// that leave the GUI thread free between them: a worker thread opens the
// browser plug-in with the engine's libraries (the longest part); then, on
// the GUI thread, the owner takes the plug-in's manager and hands it back
// with startEngine, which starts the engine with one view on "about:blank"
// on the next turn of the event loop and releases that view once its page
// has loaded (the engine stays up for the views that follow).
//
// A web page asked for meanwhile takes the manager through manager(), which
// waits for the worker when it is still opening the library; the engine
// then starts with that page. The destructor waits for the worker (the
// library's opening cannot be cut short) and releases the view of the
// warm-up when it still exists; steps not yet run are dropped.
class KWOCefWarmUp : public QObject
{
    Q_OBJECT
public:
    // The worker thread's name.
    static constexpr const char *kThreadName = "kwo-cef-open";

    // folder: where the plug-in library lies (KWOCefLoader::load).
    explicit KWOCefWarmUp(const QString &folder, QObject *parent = nullptr);
    ~KWOCefWarmUp() override;

    // Starts the worker (once).
    void start();
    bool isStarted() const { return m_thread != nullptr; }
    // The worker's thread id in the system (gettid), once it runs; 0 before.
    // Threads the library starts from the worker take its name, so the name
    // alone does not tell the worker.
    long workerThreadId() const { return m_workerThreadId.load(); }
    // The plug-in's manager, null with the reason in error when the library
    // did not open; waits for the worker while it runs.
    IKWOCefManager *manager(QString *error);
    // Starts the engine with the view of the warm-up on the next turn of
    // the event loop (once).
    void startEngine(IKWOCefManager *manager);
    // The engine has started and its first page has loaded (or failed).
    bool isWarm() const { return m_warm; }

signals:
    // The worker has ended (the library opened or not): the GUI thread may
    // take the manager now without waiting.
    void libraryOpened();
    // The engine is up.
    void warm();

private slots:
    void viewLoaded();

private:
    void makeView();
    void releaseView();

    const QString m_folder;
    QThread *m_thread = nullptr;
    std::atomic<long> m_workerThreadId{0};
    bool m_opened = false;
    QString m_openError;
    IKWOCefManager *m_manager = nullptr;
    QPointer<QObject> m_managerObject;
    IKWOCef *m_view = nullptr;
    QPointer<QObject> m_viewObject;
    bool m_engineStarted = false;
    bool m_warm = false;
};
