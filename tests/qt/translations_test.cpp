// Qt's own dialogs speak the desktop's language: the save dialog's buttons
// come from Qt's translations for the locale, with English where Qt has
// none. The window's own texts stay Chinese in every locale.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTranslator>
#include <gtest/gtest.h>

#include "platform/qt/qt_translations.h"
#include "platform/qt/save_dialog.h"
#include "running_program.h"

namespace {

// The texts of the save dialog's buttons, joined and without their
// shortcut marks, read from the dialog as it shows; the dialog is then
// cancelled.
QString saveDialogButtons() {
    QStringList texts;
    ModalAnswers answers({[&texts](QWidget* modal) {
        if (const auto* box = modal->findChild<QDialogButtonBox*>()) {
            for (const QAbstractButton* button : box->buttons()) texts << button->text().remove(QLatin1Char('&'));
        }
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    }});
    SaveDialogRequest request;
    request.defaultExtension = "jpg";
    runSaveDialog(request, nullptr);
    return texts.join(QLatin1Char('|'));
}

// Takes out what installQtTranslations put in, so that every test starts
// from Qt's English.
void removeQtTranslations() {
    for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

TEST(QtTranslations, TheSaveDialogSpeaksTheLocaleWithEnglishAsTheFallback) {
    struct Case {
        const char* locale;
        bool translated;
        QString save;
        QString cancel;
    };
    const Case cases[] = {
        {"zh_CN", true, QStringLiteral("保存"), QStringLiteral("取消")},
        {"de_DE", true, QStringLiteral("Speichern"), QStringLiteral("Abbrechen")},
        {"sw_KE", false, QStringLiteral("Save"), QStringLiteral("Cancel")},  // Qt has no Swahili
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.locale);
        EXPECT_EQ(installQtTranslations(*qApp, QLocale(QString::fromLatin1(each.locale))), each.translated);
        const QString buttons = saveDialogButtons();
        EXPECT_TRUE(buttons.contains(each.save)) << buttons.toStdString();
        EXPECT_TRUE(buttons.contains(each.cancel)) << buttons.toStdString();
        removeQtTranslations();
    }
}

// The program's own start-up takes the system locale. CTest runs this test
// once more under LANG=zh_CN.UTF-8 (see CMakeLists.txt); under another
// locale it has nothing to show.
TEST(QtTranslations, AChineseDesktopGetsAChineseSaveDialog) {
    if (QLocale::system().name() != QStringLiteral("zh_CN")) GTEST_SKIP() << "runs under LANG=zh_CN.UTF-8";
    EXPECT_TRUE(installQtTranslations(*qApp));
    const QString buttons = saveDialogButtons();
    EXPECT_TRUE(buttons.contains(QStringLiteral("保存"))) << buttons.toStdString();
    EXPECT_TRUE(buttons.contains(QStringLiteral("取消"))) << buttons.toStdString();
    removeQtTranslations();
}

}  // namespace
