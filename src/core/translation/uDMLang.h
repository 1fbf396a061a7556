#pragma once

#include <QObject>

// The translation data module of the three programs. The programs never switch translation
// on, so the module only has to exist, first of the program's objects, and be freed with
// them; the translation component and its stored language tables join it later.
class TDMLang : public QObject
{
    Q_OBJECT

public:
    explicit TDMLang(QObject *aParent = nullptr);
    ~TDMLang() override;
};

// The program-wide translation data module, made at start-up and freed at the end.
extern TDMLang *DMLang;
