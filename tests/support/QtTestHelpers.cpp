#include "QtTestHelpers.h"

#include <QLabel>
#include <QTextDocument>

namespace testsupport {

QJsonObject jsonObject(const std::string &text)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

QJsonArray jsonArray(const std::string &text)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).array();
}

} // namespace testsupport

QStringList testsupport::labelsShowingMarkup(const QWidget *root)
{
    QList<QLabel *> labels = root->findChildren<QLabel *>();
    if (auto *self = qobject_cast<QLabel *>(const_cast<QWidget *>(root)))
        labels.prepend(self);
    QStringList texts;
    for (QLabel *label : labels) {
        const Qt::TextFormat format = label->textFormat();
        if (format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(label->text())))
            texts << label->text();
    }
    return texts;
}

QString testsupport::shownToolTip(const QString &tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}
