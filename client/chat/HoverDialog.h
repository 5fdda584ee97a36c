#pragma once

#include <trellis/PopupWidget.h>

#include <QMap>
#include <QString>

// The emoji popup of the chat input bar: three emoji and three hot words.
// A click sends the button's text through infoSend, emits the popup's dot
// and closes the popup.
class HoverDialog : public PopupWidget
{
    Q_OBJECT
public:
    explicit HoverDialog(QWidget *parent = nullptr);

    // The background picture of a colour set ("black", "white", "grey").
    void setBackground(const QString &colourWord);

signals:
    void infoSend(QString);
    void sigAddDot(QString et_event, QString value);

private slots:
    void onEmojiButtonClicked();

private:
    QString m_pictureFolder = QStringLiteral("imageDir:/emoji/");
    QMap<QString, QString> m_buttonValues;
    QMap<QString, QString> m_sendTexts;
};
