#include "CSDKManager.h"

#include <QDebug>
#include <QDir>
#include <QMutex>
#include <QMutexLocker>

class CSDKManager::Private {
 public:
  // Guards everything below: SDK callbacks reach the bridge on the SDK's own
  // threads, while the client calls it on the GUI thread.
  mutable QMutex mutex;
  bool initialized = false;
  QString logDir;
  ESDK_CLIENT_TYPE clientType = ESDK_CLIENT_TYPE_NONE;
  QList<int> signalTypes;
};

namespace {
bool isKnownClientType(ESDK_CLIENT_TYPE type) {
  return type == ESDK_CLIENT_TYPE_STUDENT;
}
}  // namespace

CSDKManager* CSDKManager::GetSDKManagerInst() {
  // Built once, thread-safely, and kept for the whole run: SDK callbacks may
  // still arrive while the process winds down.
  static CSDKManager* const instance = new CSDKManager;
  return instance;
}

CSDKManager::CSDKManager(QObject* parent) : QObject(parent), d(new Private) {}

CSDKManager::~CSDKManager() = default;

bool CSDKManager::Init(const QString& logDir, ESDK_CLIENT_TYPE clientType) {
  QMutexLocker lock(&d->mutex);
  if (d->initialized) {
    qWarning() << "CSDKManager::Init: already initialised";
    return false;
  }
  if (!isKnownClientType(clientType)) {
    qWarning() << "CSDKManager::Init: unknown client type" << clientType;
    return false;
  }
  if (logDir.trimmed().isEmpty()) {
    qWarning() << "CSDKManager::Init: no log folder";
    return false;
  }
  const QString absoluteDir = QDir(logDir).absolutePath();
  if (!QDir().mkpath(absoluteDir)) {
    qWarning() << "CSDKManager::Init: cannot create the log folder" << absoluteDir;
    return false;
  }
  d->logDir = absoluteDir;
  d->clientType = clientType;
  d->initialized = true;
  return true;
}

void CSDKManager::UnInit() {
  QMutexLocker lock(&d->mutex);
  d->initialized = false;
  d->logDir.clear();
  d->clientType = ESDK_CLIENT_TYPE_NONE;
  d->signalTypes.clear();
}

bool CSDKManager::IsInitialized() const {
  QMutexLocker lock(&d->mutex);
  return d->initialized;
}

QString CSDKManager::LogDir() const {
  QMutexLocker lock(&d->mutex);
  return d->logDir;
}

ESDK_CLIENT_TYPE CSDKManager::ClientType() const {
  QMutexLocker lock(&d->mutex);
  return d->clientType;
}

void CSDKManager::RegisterSignalType(const QList<int>& types) {
  QMutexLocker lock(&d->mutex);
  for (int type : types) {
    if (!d->signalTypes.contains(type)) d->signalTypes.append(type);
  }
}

QList<int> CSDKManager::RegisteredSignalTypes() const {
  QMutexLocker lock(&d->mutex);
  return d->signalTypes;
}

bool CSDKManager::IsSignalTypeRegistered(int type) const {
  QMutexLocker lock(&d->mutex);
  return d->signalTypes.contains(type);
}
