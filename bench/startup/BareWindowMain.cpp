// The reference of the start-up benchmark: a bare Qt widgets program that
// shows one window and, at that window's first expose, prints
//   exposed <microseconds on the monotonic clock>
// on its standard output. It then runs until it is ended.
#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <ctime>

namespace {

class FirstExpose : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_done && event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
            m_done = true;
            timespec ts{};
            clock_gettime(CLOCK_MONOTONIC, &ts);
            std::printf("exposed %.1f\n", double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) / 1e3);
            std::fflush(stdout);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_done = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.resize(370, 480);
    // The native window is made now, so that its expose can be watched.
    window.winId();
    FirstExpose watch;
    window.windowHandle()->installEventFilter(&watch);
    window.show();
    return app.exec();
}
