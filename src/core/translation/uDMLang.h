#pragma once

#include <QObject>
#include <QString>

class TLingroveManager;

// The translation data module: the program's one translation component, LingroveManager1,
// with English as its default language, "Quillora_" as its language files' prefix and the
// program's stored English and French tables. The programs never switch it on, so their
// windows keep their French texts.
class TDMLang : public QObject
{
    Q_OBJECT

public:
    // The stored tables are those of the program named aProgram (Wicketeer, Turnvista,
    // Rafflescope, in any case); another name stores none. Damaged stored tables raise
    // EDatasetStorage.
    explicit TDMLang(QObject *aParent = nullptr);
    explicit TDMLang(const QString &aProgram, QObject *aParent = nullptr);
    ~TDMLang() override;

    TLingroveManager *LingroveManager1 = nullptr;

    // The resource holding a program's "ResourcesBin"; empty for a program without one.
    static QString StoredTablesResource(const QString &aProgram);
};

// The program-wide translation data module, made at start-up and freed at the end.
extern TDMLang *DMLang;
