/*
 * Loads Qt's French catalogue into a translator owned by the application, whose object name marks
 * it as installed for later calls.
 */
#include "platform/ui/TQtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace {
const QString TranslatorName = u"QtFrench"_s;
}

bool TQtTranslation::Install()
{
    QCoreApplication *Application = QCoreApplication::instance();
    if (!Application)
        return false;
    if (Application->findChild<QTranslator *>(TranslatorName, Qt::FindDirectChildrenOnly))
        return true;
    auto *Translator = new QTranslator(Application);
    Translator->setObjectName(TranslatorName);
    if (!Translator->load(u"qtbase_fr"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // Deleted at once, so that the next call does not find the named child and tries the load
        // again.
        delete Translator;
        return false;
    }
    QCoreApplication::installTranslator(Translator);
    return true;
}
