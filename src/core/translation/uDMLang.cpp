#include "core/translation/uDMLang.h"

#include "core/translation/uLingroveManager.h"

using namespace Qt::StringLiterals;

TDMLang *DMLang = nullptr;

TDMLang::TDMLang(QObject *aParent)
    : QObject(aParent)
    , LingroveManager1(new TLingroveManager(this))
{
    setObjectName(u"DMLang"_s);
    LingroveManager1->setObjectName(u"LingroveManager1"_s);
    LingroveManager1->BeginLoad();
    LingroveManager1->SetDefaultLangCode(u"EN"_s);
    LingroveManager1->SetFilesNamePrefix(u"Quillora_"_s);
    LingroveManager1->Loaded();
}

TDMLang::~TDMLang() = default;
