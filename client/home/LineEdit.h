#pragma once

#include <trellis/PopupBtn.h>

class AHighDefinitionIcon;
class QHBoxLayout;
class QLabel;

namespace kwohome {

// The title bar's user button: a round photo, the user name and a small
// arrow; its popup is the user popup.
class LineEdit : public PopupBtn
{
    Q_OBJECT
public:
    explicit LineEdit(QWidget *parent = nullptr);

    void setNameText(const QString &name);
    void setPhoto(const QString &path, const QSize &size);

    AHighDefinitionIcon *photo() const { return m_photo; }
    QLabel *nameLabel() const { return m_nameLabel; }
    QLabel *arrowLabel() const { return m_arrowLabel; }

private:
    AHighDefinitionIcon *m_photo = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_arrowLabel = nullptr;
    QHBoxLayout *m_layout = nullptr;
};

} // namespace kwohome
