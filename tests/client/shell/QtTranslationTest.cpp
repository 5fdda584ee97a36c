// Qt's own texts come in Chinese once the translation is installed.
#include "shell/KWOQtTranslation.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

TEST(QtTranslationTest, TheFileDialogAndTheStandardButtonsSpeakChinese)
{
    // Without the translation the checks below would fail for that reason alone, so the test stops
    // here.
    ASSERT_TRUE(KWOQtTranslation::install()) << "the package qttranslations5-l10n is missing";
    // translate returns the source text when it finds no translation, so any difference shows that
    // one was found.
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "&Choose"), QStringLiteral("&Choose"));
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    EXPECT_NE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));

    // The folder chooser as the learning files' setting opens it.
    const QString shots = QString::fromLocal8Bit(qgetenv("KWO_SCREENSHOT_DIR"));
    // Only saves a picture for a person to look at when the variable names a folder; nothing is
    // checked here.
    if (!shots.isEmpty()) {
        QFileDialog chooser(nullptr, QStringLiteral("选择文件存储位置"), QDir::tempPath());
        // Qt's own dialog is needed: a native one would bring its own texts and could not be
        // grabbed as a widget.
        chooser.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
        chooser.setFileMode(QFileDialog::Directory);
        chooser.show();
        // Lets the pending show and layout events run before the grab.
        QCoreApplication::processEvents();
        chooser.grab().save(shots + QStringLiteral("/folder-chooser.png"));
    }
}

} // namespace
