#pragma once

#include <QObject>
#include <QString>

class TLingroveManager;

// The translation data module: the program's one translation component, LingroveManager1,
// with English as its default language and "Quillora_" as its language files' prefix. The
// programs never switch it on, so their
// windows keep their French texts.
class TDMLang : public QObject
{
    Q_OBJECT

public:
    explicit TDMLang(QObject *aParent = nullptr);
    ~TDMLang() override;

    TLingroveManager *LingroveManager1 = nullptr;
};

// The program-wide translation data module, made at start-up and freed at the end.
extern TDMLang *DMLang;
