#pragma once

#include <QLocale>

class QCoreApplication;

// Qt's own translations (its standard dialogs and boxes: the save dialog's
// buttons, the overwrite question) for the locale, installed into the
// application, which owns them. The window's own texts are Chinese in any
// locale and are not touched. A locale without a translation, or a system
// without Qt's translations, keeps Qt's English. True when one was loaded.
bool installQtTranslations(QCoreApplication& application, const QLocale& locale = QLocale::system());
