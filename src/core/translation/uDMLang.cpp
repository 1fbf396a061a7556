#include "core/translation/uDMLang.h"

TDMLang *DMLang = nullptr;

TDMLang::TDMLang(QObject *aParent)
    : QObject(aParent)
{
    setObjectName(QStringLiteral("DMLang"));
}

TDMLang::~TDMLang() = default;
