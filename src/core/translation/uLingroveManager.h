#pragma once

#include "core/translation/TLanguageInfo.h"
#include "core/translation/TStoredLanguages.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>

class TFormTranslator;
class TMemTable;

// The translation component: the user-interface texts of a program in several languages.
// It offers the languages stored in its own data ("ResourcesBin") and the language files
// (FilesNamePrefix + code + ".lgvlang") of its search folder; switched on, it picks the
// current language (the one set, else the user's system language, else DefaultLangCode),
// loads that language's table and has its form translators translate their windows.
//
// Texts come back marked when they cannot be translated: "~" when the table's text is
// blank, "¤" when the key is missing, "⍻" when the text found asks for the designed one.
// The lookups answer from the table last loaded, whether the component is on or not.
class TLingroveManager : public QObject
{
    Q_OBJECT

public:
    explicit TLingroveManager(QObject *aOwner = nullptr);
    ~TLingroveManager() override;

    // Loading from stored properties: a switch-on asked between BeginLoad and Loaded
    // happens in Loaded, once every property is in place.
    void BeginLoad();
    void Loaded();
    // "ResourcesBin": the stored languages are added to those already there. A damaged
    // blob raises EDatasetStorage and adds none.
    void ReadResourcesBin(QByteArrayView aData);
    QByteArray WriteResourcesBin() const;
    const QList<TStoredLanguage> &StoredLanguages() const { return fStoredInForm; }

    bool Active() const { return fActive; }
    void SetActive(bool bValue);
    const QString &CurrentLangCode() const { return fCurrentLangCode; }
    void SetCurrentLangCode(const QString &aValue);
    const QString &DefaultLangCode() const { return fDefaultLangCode; }
    void SetDefaultLangCode(const QString &aValue);
    const QString &FilesNamePrefix() const { return fFilesNamePrefix; }
    void SetFilesNamePrefix(const QString &aValue);
    const QString &SearchPathAtDesignTime() const { return fSearchPathAtDesignTime; }
    void SetSearchPathAtDesignTime(const QString &aValue);
    const QString &SearchPathAtRunTime() const { return fSearchPathAtRunTime; }
    void SetSearchPathAtRunTime(const QString &aValue);
    // Each item a key, "=" and a text.
    const QStringList &CustomLabels() const { return fCustomLabels; }

    // The search folders as set (the program's folder when blank), one trailing "/" or "\"
    // dropped, and their resolutions: an absolute folder as it is; otherwise each leading
    // ".." climbs one folder up from the macro's folder ("$AppPath", "$PrjPath": the
    // program's folder; "$DocPath": the documents folder; "$HomePath": the home folder),
    // the text after the macro following it; a relative folder without a macro lies in the
    // program's folder. No form designer exists here: FillLanguageList uses the run-time one.
    QString GetSearchPathDT() const;
    QString GetSearchPathRT() const;
    QString GetResolvedSearchPathDT() const { return fResolvedSearchPathDT; }
    QString GetResolvedSearchPathRT() const { return fResolvedSearchPathRT; }
    QString GetUsedSearchPath() const { return fUsedSearchPath; }
    static QString ResolveSearchPath(const QString &aSearchPath);

    // The languages on offer, sorted by code without regard to case: the stored ones, then
    // the files of the used folder whose code no stored language has.
    void FillLanguageList();
    const QList<std::pair<QString, TLanguageInfo>> &LanguageList() const { return fLanguageList; }
    void LoadCurrentLanguage();
    void UnloadLanguage();
    QString GetCurrentActiveLang() const { return fCurrentLangCode; }

    // Lookups; a closed table (nothing loaded yet) raises EDatabaseError.
    QString GetCompLang(const QString &DefID, const QString &AsDesigned, bool CustomPriority);
    QString GetLang(const QString &DefID, const QString &AsDesigned, bool CustomPriority);
    QString GetLang(const QString &DefID, bool CustomPriority);
    // The text of DefID with "|t" replaced by aTitleApp and "|1", "|2"... by the values of
    // aMacros, each followed by "*;;*". Writes it into aBuffer; 0 when it is not empty, -1
    // otherwise or when the lookup failed (aBuffer then unchanged).
    int ResolveLang(const QString &DefID, const QString &AsDesigned, const QString &aTitleApp,
                    const QString &aMacros, QString &aBuffer, bool CustomPriority);

    void AddCustomLabel(const QString &ACustomKey, const QString &ATextLabel);
    void DeleteCustomLabel(const QString &ACustomKey);
    void ClearCustomLabels() { fCustomLabels.clear(); }

    // The form translators refreshed after a language change.
    void InsertLgvChild(TFormTranslator *AComponent);
    void RemoveLgvChild(TFormTranslator *AComponent);
    void LgvChildsCallRefreshMethod();
    bool HasChildList() const { return fSlave != nullptr; }

    // The table of the language last loaded ("FDMemTable1").
    const TMemTable &LanguageTable() const { return *fFDMemTable; }

private:
    enum class TLookupForm
    {
        Component, // marker + designed text
        TextId     // marker + id + ":" + designed text
    };

    QString Lookup(const QString &DefID, const QString &AsDesigned, bool CustomPriority, TLookupForm aForm);
    QString CustomLabel(const QString &aKey) const;
    void ResolveSearchPathDT() { fResolvedSearchPathDT = ResolveSearchPath(GetSearchPathDT()); }
    void ResolveSearchPathRT() { fResolvedSearchPathRT = ResolveSearchPath(GetSearchPathRT()); }
    void SwitchOff();
    void IndexLanguageTable();
    template <typename T> void ChangeSetting(T &aField, const T &aValue);

    bool fLoading = false;
    bool fStateBuffer = false;
    std::unique_ptr<TMemTable> fFDMemTable;
    QHash<QString, int> fIdIndex; // Id -> row of fFDMemTable
    bool fActive = false;
    QString fCurrentLangCode;
    QString fDefaultLangCode;
    QString fFilesNamePrefix;
    QString fSearchPathAtDesignTime;
    QString fSearchPathAtRunTime;
    QString fResolvedSearchPathDT;
    QString fResolvedSearchPathRT;
    QString fUsedSearchPath;
    QStringList fCustomLabels;
    std::unique_ptr<QList<QPointer<TFormTranslator>>> fSlave;
    QList<std::pair<QString, TLanguageInfo>> fLanguageList;
    QList<TStoredLanguage> fStoredInForm;
};
