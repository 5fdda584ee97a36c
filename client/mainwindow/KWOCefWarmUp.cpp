#include "mainwindow/KWOCefWarmUp.h"

#include "mainwindow/KWOCefLoader.h"

#include <kwocef/IKWOCef.h>
#include <kwocef/IKWOCefManager.h>

#include <QDebug>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <pthread.h>
#include <unistd.h>

KWOCefWarmUp::KWOCefWarmUp(const QString &folder, QObject *parent)
    : QObject(parent)
    , m_folder(folder)
{
}

KWOCefWarmUp::~KWOCefWarmUp()
{
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
    releaseView();
}

void KWOCefWarmUp::start()
{
    if (m_thread)
        return;
    qInfo() << "KWOCefWarmUp: the browser plug-in opens in the background";
    m_thread = QThread::create([this] {
        // Named from inside: the name is the thread's own, whatever started it.
        pthread_setname_np(pthread_self(), kThreadName);
        m_workerThreadId = static_cast<long>(::gettid());
        QElapsedTimer timer;
        timer.start();
        QString error;
        m_opened = KWOCefLoader::open(m_folder, &error);
        m_openError = error;
        qInfo() << "KWOCefWarmUp: the browser plug-in" << (m_opened ? "opened in" : "did not open after")
                << timer.elapsed() << "ms";
    });
    // Queued: the signal comes from the worker, the owner acts on the GUI thread.
    connect(m_thread, &QThread::finished, this, &KWOCefWarmUp::libraryOpened, Qt::QueuedConnection);
    m_thread->start(QThread::LowPriority);
}

IKWOCefManager *KWOCefWarmUp::manager(QString *error)
{
    if (m_thread)
        m_thread->wait();
    // The library is in place now (or did not open): the plug-in's object
    // is made on this thread.
    IKWOCefManager *manager = KWOCefLoader::load(m_folder, error);
    if (!manager && m_thread && !m_opened)
        *error = m_openError;
    return manager;
}

void KWOCefWarmUp::startEngine(IKWOCefManager *manager)
{
    if (m_engineStarted || !manager)
        return;
    m_engineStarted = true;
    m_manager = manager;
    m_managerObject = dynamic_cast<QObject *>(manager);
    QTimer::singleShot(0, this, [this] { makeView(); });
}

void KWOCefWarmUp::makeView()
{
    if (!m_managerObject)
        return;
    QElapsedTimer timer;
    timer.start();
    m_view = m_manager->getInst(QStringLiteral("about:blank"), nullptr, false);
    if (!m_view)
        return;
    m_viewObject = m_view->getObject();
    qInfo() << "KWOCefWarmUp: the browser engine started in" << timer.elapsed() << "ms";
    connect(m_viewObject, SIGNAL(signalLoadEnd(int)), this, SLOT(viewLoaded()));
    connect(m_viewObject, SIGNAL(signalLoadError(int, QString, QString)), this, SLOT(viewLoaded()));
}

void KWOCefWarmUp::viewLoaded()
{
    // Released on the next turn, away from the engine's own signal.
    QTimer::singleShot(0, this, [this] {
        releaseView();
        if (!m_warm) {
            m_warm = true;
            qInfo() << "KWOCefWarmUp: the browser engine is warm";
            emit warm();
        }
    });
}

void KWOCefWarmUp::releaseView()
{
    if (m_viewObject && m_managerObject)
        m_manager->releaseIKWOCefPtr(m_view);
    m_view = nullptr;
}
