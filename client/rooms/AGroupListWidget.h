#pragma once

#include <QJsonObject>
#include <QList>
#include <QWidget>

class AGroupItemWidget;
class QHBoxLayout;
class QVBoxLayout;
class VideoUser;

// The strip of five group tiles (the student's own first, then up to four
// teammates), as a column beside the video or a row above it.
class AGroupListWidget : public QWidget
{
    Q_OBJECT
public:
    explicit AGroupListWidget(QWidget *parent = nullptr);

    void setHorizontal(bool horizontal);
    bool isHorizontal() const { return m_horizontal; }
    // Sizes the tiles and the list for a layout of width x height (the row
    // reads the width, the column the height).
    void resizeTiles(int width, int height);
    // The student's own member goes into the first tile, a teammate into the
    // first empty one; a teammate shown already, or a sixth member, changes
    // nothing.
    void addVideoUser(VideoUser *user);
    void clearUsers();
    void hideHandups();

    const QList<AGroupItemWidget *> &tiles() const { return m_tiles; }

signals:
    void sigAddDot(QString et_event, QString value);
    void signalShowReportWidget(QJsonObject info);
    void signalShowToast(QString text);
    // A report reply said the login ended elsewhere ("1003"/"1006").
    void signalUserKickOff(QString errorCode);

private:
    // Moves the tiles into the row or the column and shows that container.
    void arrange(bool horizontal);

    QList<AGroupItemWidget *> m_tiles;
    QWidget *m_rowWidget = nullptr;
    QWidget *m_columnWidget = nullptr;
    QHBoxLayout *m_rowLayout = nullptr;
    QVBoxLayout *m_columnLayout = nullptr;
    bool m_horizontal = false;
};
