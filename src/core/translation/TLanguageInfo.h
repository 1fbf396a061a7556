#pragma once

#include <QString>

// One entry of the translation component's language list: where that language's table
// comes from, the component's own stored languages or a language file.
class TLanguageInfo
{
public:
    const QString &FileName() const { return fFile; }
    void SetFileName(const QString &aValue) { fFile = aValue; }
    // The used search folder, "/" and the file name.
    const QString &FileAndPathStr() const { return fFilePath; }
    void SetFileAndPathStr(const QString &aValue) { fFilePath = aValue; }
    bool StoredInForm() const { return fIfStoredInForm; }
    void SetStoredInForm(bool bValue) { fIfStoredInForm = bValue; }
    int StoredInFormIndex() const { return fStoredInFormIndex; }
    void SetStoredInFormIndex(int aValue) { fStoredInFormIndex = aValue; }

private:
    QString fFile;
    QString fFilePath;
    bool fIfStoredInForm = false;
    int fStoredInFormIndex = 0;
};
