#include "platform/qt/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

// "qtbase" holds the texts of Qt's widgets and dialogs; the file of the
// closest of the locale's languages is taken (zh_CN, then zh, and so on).
bool installQtTranslations(QCoreApplication& application, const QLocale& locale) {
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) return false;
    translator->setParent(&application);  // the application owns it from here
    return QCoreApplication::installTranslator(translator.release());
}
