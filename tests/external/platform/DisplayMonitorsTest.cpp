// The UI scale factor on X servers in memory whose screen the test lays
// out as one or two monitors, and the choice of the primary monitor from
// monitor lists given by the test.
#include <platform/KWOMachineInfo.h>
#include <XvfbServer.h>

#include <gtest/gtest.h>

// Xlib's macros (None, Bool, ...) last: they clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {

using testsupport::ScopedDisplay;
using testsupport::XvfbServer;
using Monitor = KWOMachineInfo::Monitor;

// Lays the screen out as monitors side by side, as two physical monitors
// on one X screen look to programs.
bool defineMonitors(const std::string &display, const QList<Monitor> &monitors)
{
    Display *dpy = XOpenDisplay(display.c_str());
    if (!dpy)
        return false;
    const Window root = DefaultRootWindow(dpy);
    int n = 0;
    for (const Monitor &m : monitors) {
        XRRMonitorInfo *info = XRRAllocateMonitor(dpy, 0);
        const std::string name = "TEST-" + std::to_string(n++);
        info->name = XInternAtom(dpy, name.c_str(), False);
        info->primary = m.primary;
        info->x = m.geometry.x();
        info->y = m.geometry.y();
        info->width = m.geometry.width();
        info->height = m.geometry.height();
        info->mwidth = m.geometry.width() / 4;
        info->mheight = m.geometry.height() / 4;
        XRRSetMonitor(dpy, root, info);
        XRRFreeMonitors(info);
    }
    XSync(dpy, False);
    XCloseDisplay(dpy);
    return true;
}

TEST(DisplayMonitorsTest, TwoMonitorsSideBySideScaleByThePrimaryOne)
{
    XvfbServer server({"-screen", "0", "3840x1080x24"});
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    const ScopedDisplay display(server.display());

    // One monitor as wide as the screen: a 4K desktop.
    EXPECT_EQ(KWOMachineInfo::uiScaleFactor(), 2.0);

    ASSERT_TRUE(defineMonitors(server.display(),
                               {Monitor{QRect(0, 0, 1920, 1080), false}, Monitor{QRect(1920, 0, 1920, 1080), true}}));
    int rootWidth = 0;
    const QList<Monitor> monitors = KWOMachineInfo::displayMonitors(&rootWidth);
    EXPECT_EQ(rootWidth, 3840);
    EXPECT_GE(monitors.size(), 2);
    EXPECT_EQ(KWOMachineInfo::uiScaleFactor(), 1.0) << "two 1920-wide monitors are no 4K desktop";
}

TEST(DisplayMonitorsTest, PrimaryMonitorWidthFromAList)
{
    const struct
    {
        const char *what;
        QList<Monitor> monitors;
        int width;
    } cases[] = {
        {"no monitor: the screen", {}, 3840},
        {"marked primary", {{QRect(0, 0, 1920, 1080), false}, {QRect(1920, 0, 3840, 2160), true}}, 3840},
        {"none marked: the one at the origin",
         {{QRect(2560, 0, 1920, 1080), false}, {QRect(0, 0, 2560, 1440), false}},
         2560},
        {"none marked, none at the origin: the first",
         {{QRect(100, 0, 1920, 1080), false}, {QRect(2020, 0, 2560, 1440), false}},
         1920},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(KWOMachineInfo::primaryMonitorWidth(c.monitors, 3840), c.width);
    }
    EXPECT_EQ(KWOMachineInfo::scaleFactorForWidth(KWOMachineInfo::primaryMonitorWidth(cases[1].monitors, 3840)), 2.0);
}

TEST(DisplayMonitorsTest, NoDisplayGivesScaleOne)
{
    const ScopedDisplay display("");
    EXPECT_TRUE(KWOMachineInfo::displayMonitors().isEmpty());
    EXPECT_EQ(KWOMachineInfo::uiScaleFactor(), 1.0);
}

} // namespace
