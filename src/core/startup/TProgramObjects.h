#pragma once

#include <QWidget>
#include <functional>
#include <memory>

class TDMLang;
class TQVMngt;
class TZIDovaro;
class TCohortdesk;

// The program-wide objects a program owns, made in this order and each reachable through
// its variable: the translation data module (DMLang), the management-server client
// (QVMngt), the club-server client (ZIDovaro), the club data module (Cohortdesk), then the
// main window. They are freed in the reverse order, each variable cleared with its object.
class TProgramObjects
{
public:
    TProgramObjects();
    ~TProgramObjects();
    TProgramObjects(const TProgramObjects &) = delete;
    TProgramObjects &operator=(const TProgramObjects &) = delete;

    // The four objects that exist before the main window.
    void CreateModules();
    // The main window last; its creation handler may already use the four others.
    void CreateMainWindow(const std::function<std::unique_ptr<QWidget>()> &aCreate);
    QWidget *MainWindow() const { return FMainWindow.get(); }
    void Free();

private:
    std::unique_ptr<TDMLang> FDMLang;
    std::unique_ptr<TQVMngt> FQVMngt;
    std::unique_ptr<TZIDovaro> FZIDovaro;
    std::unique_ptr<TCohortdesk> FCohortdesk;
    std::unique_ptr<QWidget> FMainWindow;
};
