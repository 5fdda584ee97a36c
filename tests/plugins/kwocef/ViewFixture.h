#pragma once

#include "BrowserEnvironment.h"
#include "kwocef/IKWOCef.h"
#include "kwocef/KWOCef.h"
#include "ViewProbe.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

// One shown view made by the shared plug-in object, with a probe on its
// signals; released through the plug-in after the test.
class ViewFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env().sim().clearRequests();
        view = env().manager().getInst(QStringLiteral("about:blank"), nullptr, false);
        ASSERT_NE(view, nullptr);
        view->getWidget()->resize(480, 320);
        view->getWidget()->show();
        probe = std::make_unique<ViewProbe>(view);
    }

    void TearDown() override
    {
        probe.reset();
        env().manager().releaseIKWOCefPtr(view);
    }

    static BrowserEnvironment &env() { return BrowserEnvironment::get(); }

    IKWOCef *view = nullptr;
    std::unique_ptr<ViewProbe> probe;
};
