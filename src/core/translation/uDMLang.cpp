/*
 * Sets up the translation component between BeginLoad and Loaded, so that its settings and stored
 * tables are in place together before a switch-on could act on them. A program without stored
 * tables skips the read and is left with language files alone. A resource that cannot be opened
 * ends the construction with EDatasetStorage.
 */
#include "core/translation/uDMLang.h"

#include "core/translation/uLingroveManager.h"
#include "platform/memtable/EDatasetStorage.h"

#include <QCoreApplication>
#include <QFile>

using namespace Qt::StringLiterals;

TDMLang *DMLang = nullptr;

TDMLang::TDMLang(QObject *aParent)
    : TDMLang(QCoreApplication::applicationName(), aParent)
{
}

TDMLang::TDMLang(const QString &aProgram, QObject *aParent)
    : QObject(aParent)
    , LingroveManager1(new TLingroveManager(this))
{
    setObjectName(u"DMLang"_s);
    LingroveManager1->setObjectName(u"LingroveManager1"_s);
    LingroveManager1->BeginLoad();
    LingroveManager1->SetDefaultLangCode(u"EN"_s);
    LingroveManager1->SetFilesNamePrefix(u"Quillora_"_s);
    const QString resource = StoredTablesResource(aProgram);
    if (!resource.isEmpty()) {
        QFile stored(resource);
        if (!stored.open(QIODevice::ReadOnly))
            throw EDatasetStorage(u"Les langues enregistrées du programme sont illisibles."_s);
        LingroveManager1->ReadResourcesBin(stored.readAll());
    }
    LingroveManager1->Loaded();
}

TDMLang::~TDMLang() = default;

QString TDMLang::StoredTablesResource(const QString &aProgram)
{
    // The path takes the list's spelling, as resource names are case-sensitive: "WICKETEER" gives
    // ":/translation/Wicketeer.ResourcesBin".
    for (const QString &program : {u"Wicketeer"_s, u"Turnvista"_s, u"Rafflescope"_s}) {
        if (program.compare(aProgram, Qt::CaseInsensitive) == 0)
            return u":/translation/"_s + program + u".ResourcesBin"_s;
    }
    return QString();
}
