#include "core/startup/TProgramObjects.h"

#include "core/clubdata/uCohortdesk.h"
#include "core/clubserver/uZIDovaroClient.h"
#include "core/mngtserver/uQVMngtClient.h"
#include "core/translation/uDMLang.h"

namespace {

template <typename T> void Free(T *&aVariable, std::unique_ptr<T> &aObject)
{
    if (aVariable == aObject.get())
        aVariable = nullptr;
    aObject.reset();
}

} // namespace

TProgramObjects::TProgramObjects() = default;

TProgramObjects::~TProgramObjects()
{
    Free();
}

void TProgramObjects::CreateModules()
{
    FDMLang = std::make_unique<TDMLang>();
    DMLang = FDMLang.get();
    FQVMngt = std::make_unique<TQVMngt>();
    QVMngt = FQVMngt.get();
    FZIDovaro = std::make_unique<TZIDovaro>();
    ZIDovaro = FZIDovaro.get();
    FCohortdesk = std::make_unique<TCohortdesk>();
    Cohortdesk = FCohortdesk.get();
}

void TProgramObjects::CreateMainWindow(const std::function<std::unique_ptr<QWidget>()> &aCreate)
{
    FMainWindow = aCreate();
}

void TProgramObjects::Free()
{
    FMainWindow.reset();
    ::Free(Cohortdesk, FCohortdesk);
    ::Free(ZIDovaro, FZIDovaro);
    ::Free(QVMngt, FQVMngt);
    ::Free(DMLang, FDMLang);
}
