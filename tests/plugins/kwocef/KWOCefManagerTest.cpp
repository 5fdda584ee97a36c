// The plug-in object as browser manager: making and releasing views, the
// warm-up view, casting by name and its identity as a Qt plug-in.
#include "BrowserEnvironment.h"
#include "kwocef/IKWOCef.h"
#include "kwocef/KWOCef.h"
#include "kwocef/KWOCefView.h"

#include "QtTestHelpers.h"

#include <QApplication>
#include <QDir>
#include <QJsonObject>
#include <QPluginLoader>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A QPointer becomes null when its object is destroyed, so a test can detect the deletion of a
// view without touching freed memory.
QPointer<QObject> tracked(IKWOCef *view)
{
    return QPointer<QObject>(view->getObject());
}

} // namespace

TEST(KWOCefManager, ViewIsAChildOfItsParentAndAnswersItsNames)
{
    KWOCef manager;
    QWidget parent;
    IKWOCef *view = manager.getInst(QStringLiteral("about:blank"), &parent, false);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getWidget()->parentWidget(), &parent);
    EXPECT_EQ(view->getObject(), view->getWidget());

    QObject *object = view->getObject();
    EXPECT_EQ(object->qt_metacast("KWOCefView"), static_cast<void *>(object));
    // The QObject part and the IKWOCef part of a view may lie at different addresses, so asking
    // for the interface by name has to return the interface pointer. Handing back the object's own
    // address would break qobject_cast, which relies on this result.
    EXPECT_EQ(object->qt_metacast("IKWOCef"), static_cast<void *>(view));
    EXPECT_EQ(object->qt_metacast("com.KWO.bricks.IKWOCef/1.0"), static_cast<void *>(view));
    EXPECT_EQ(qobject_cast<IKWOCef *>(object), view);
    EXPECT_TRUE(view->reservedText().isEmpty());
    EXPECT_FALSE(view->isProgressComplete());

    // The implicit conversion gives the correctly adjusted interface address that the casts by
    // name are compared with.
    IKWOCefManager *asManager = &manager;
    EXPECT_EQ(manager.qt_metacast("KWOCef"), static_cast<void *>(&manager));
    EXPECT_EQ(manager.qt_metacast("IKWOCefManager"), static_cast<void *>(asManager));
    EXPECT_EQ(manager.qt_metacast("com.KWO.bricks.IKWOCefM/1.0"), static_cast<void *>(asManager));
    EXPECT_EQ(qobject_cast<IKWOCefManager *>(&manager), asManager);

    manager.releaseIKWOCefPtr(view);
}

TEST(KWOCefManager, ReleasingTwiceDeletesOnce)
{
    KWOCef manager;
    IKWOCef *first = manager.getInst(QStringLiteral("about:blank"), nullptr, false);
    IKWOCef *second = manager.getInst(QStringLiteral("about:blank"), nullptr, false);
    const QPointer<QObject> firstAlive = tracked(first);
    const QPointer<QObject> secondAlive = tracked(second);

    manager.releaseIKWOCefPtr(first);
    EXPECT_TRUE(firstAlive.isNull());
    // Both views come from the same manager, so this shows that a release removes just the view it
    // was given.
    EXPECT_FALSE(secondAlive.isNull());
    manager.releaseIKWOCefPtr(first); // not in the list any more: left alone
    manager.releaseIKWOCefPtr(nullptr);
    EXPECT_FALSE(secondAlive.isNull());

    manager.releaseIKWOCefPtr(second);
    EXPECT_TRUE(secondAlive.isNull());
}

TEST(KWOCefManager, ViewOfAnotherManagerIsLeftAlone)
{
    KWOCef manager;
    KWOCef other;
    IKWOCef *foreign = other.getInst(QStringLiteral("about:blank"), nullptr, false);
    const QPointer<QObject> alive = tracked(foreign);
    // A manager deletes only views from its own list, so this call has no effect and the view
    // waits for the manager that made it.
    manager.releaseIKWOCefPtr(foreign);
    EXPECT_FALSE(alive.isNull());
    other.releaseIKWOCefPtr(foreign);
    EXPECT_TRUE(alive.isNull());
}

TEST(KWOCefManager, ViewDeletedWithItsParentIsForgotten)
{
    KWOCef manager;
    auto *parent = new QWidget;
    IKWOCef *view = manager.getInst(QStringLiteral("about:blank"), parent, false);
    const QPointer<QObject> alive = tracked(view);
    // Qt deletes child widgets with their parent, so the view disappears without a release call
    // and the manager has to drop it from its list by itself.
    delete parent;
    EXPECT_TRUE(alive.isNull());
    // The stale pointer is no longer the manager's: nothing is deleted again.
    manager.releaseIKWOCefPtr(view);
}

TEST(KWOCefManager, WarmUpViewLivesUntilGlobalRelease)
{
    KWOCef manager;
    manager.globleInit();
    IKWOCef *view = manager.getInst(QStringLiteral("about:blank"), nullptr, false);
    manager.releaseIKWOCefPtr(view);

    // The warm-up view is the manager's only view now.
    const auto views = QApplication::topLevelWidgets();
    // globleInit() hands out no pointer, so the warm-up view is looked for among the top-level
    // widgets. The last match is taken, which is right only while no other parentless KWOCefView
    // is alive.
    KWOCefView *warmUp = nullptr;
    for (QWidget *widget : views) {
        if (auto *candidate = qobject_cast<KWOCefView *>(widget))
            warmUp = candidate;
    }
    ASSERT_NE(warmUp, nullptr);
    const QPointer<QObject> alive(warmUp);

    manager.globleRelease();
    EXPECT_TRUE(alive.isNull());
    // A later view may get the old address; a second release must not touch it.
    IKWOCef *later = manager.getInst(QStringLiteral("about:blank"), nullptr, false);
    const QPointer<QObject> laterAlive = tracked(later);
    manager.globleRelease();
    EXPECT_FALSE(laterAlive.isNull());
    manager.releaseIKWOCefPtr(later);
}

TEST(KWOCefManager, DeletingTheManagerLeavesItsViews)
{
    auto *manager = new KWOCef;
    IKWOCef *view = manager->getInst(QStringLiteral("about:blank"), nullptr, false);
    const QPointer<QObject> alive = tracked(view);
    // The manager does not own its views to the end: those still alive when it goes are left to
    // whoever holds them.
    delete manager;
    EXPECT_FALSE(alive.isNull());
    delete view; // the interface's destructor deletes the view
    EXPECT_TRUE(alive.isNull());
}

TEST(KWOCefPlugin, LibraryIsAQtPluginWithOneGuardedInstance)
{
    QPluginLoader loader(QString::fromUtf8(KWOCEF_LIBRARY_FILE));
    // Qt reads the metadata from the library file without loading the library or creating the
    // plug-in object.
    const QJsonObject meta = loader.metaData();
    EXPECT_EQ(meta.value("IID").toString(), QString("com.kwo.cef/1.0"));
    EXPECT_EQ(meta.value("className").toString(), QString("KWOCef"));
    EXPECT_TRUE(meta.value("MetaData").toObject().isEmpty());

    QObject *instance = loader.instance();
    ASSERT_NE(instance, nullptr) << qPrintable(loader.errorString());
    EXPECT_NE(qobject_cast<IKWOCefManager *>(instance), nullptr);
    // Repeated calls return the same object, so callers share one manager.
    EXPECT_EQ(loader.instance(), instance);

    // Qt keeps the plug-in's instance in a guarded pointer. Deleting the object clears it, and the
    // next instance() call creates a new one instead of returning a dangling address.
    delete instance;
    QObject *again = loader.instance();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(qobject_cast<KWOCef *>(again), nullptr);
    delete again;
}
