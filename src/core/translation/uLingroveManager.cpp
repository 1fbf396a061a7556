/*
 * Finds the languages on offer, loads the table of one of them and answers text lookups through a
 * hash from id to row. Switching on lists the languages, loads the current one and refreshes the
 * registered translators, in that order, since each step uses the result of the one before. A
 * setting changed while on goes through a switch-off and a new switch-on to take effect. A load
 * that fails switches the component off again, and the refresh then does nothing.
 */
#include "core/translation/uLingroveManager.h"

#include "core/translation/uLingrove.h"
#include "platform/memtable/EDatabaseError.h"
#include "platform/memtable/EDatasetStorage.h"
#include "platform/memtable/TMemTable.h"
#include "platform/ui/Prompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Each marker is a single QChar, which lets Lookup strip one with remove(0, 1).
const QChar BlankMarker = u'~';
const QChar MissingMarker = u'\u00A4';
const QChar DesignedMarker = u'\u237B';
const QString LanguageFileExtension = u".lgvlang"_s;

QString ProgramFolder()
{
    return QCoreApplication::applicationDirPath() + u'/';
}

// The folder above aFolder, its own trailing delimiter dropped first.
QString ParentFolder(QString aFolder)
{
    if (aFolder.size() > 1 && aFolder.endsWith(u'/'))
        aFolder.chop(1);
    const qsizetype slash = aFolder.lastIndexOf(u'/');
    // "/opt/app/" gives "/opt", "/opt" gives "/", and the root stays the root however often it
    // climbs. A name without a slash has no parent and gives an empty string.
    if (slash > 0)
        return aFolder.left(slash);
    return slash == 0 ? u"/"_s : QString();
}

QString MacroFolder(const QString &aMacro)
{
    if (aMacro == u"$DocPath")
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (aMacro == u"$HomePath")
        return QDir::homePath();
    return ProgramFolder();
}

QString SearchPath(const QString &aValue)
{
    QString path = aValue.trimmed().isEmpty() ? ProgramFolder() : aValue;
    // The size test keeps a lone "/", which would otherwise become an empty path.
    if (path.size() > 1 && (path.endsWith(u'\\') || path.endsWith(u'/')))
        path.chop(1);
    return path;
}

// The user's system language as a two-letter code in upper case; empty when the system
// names none.
QString SystemLanguageCode()
{
    const QLocale::Language language = QLocale::system().language();
    if (language == QLocale::C || language == QLocale::AnyLanguage)
        return QString();
    // A language that has no two-letter code also comes out empty, and the default language then
    // takes over in LoadCurrentLanguage.
    return QLocale::languageToCode(language, QLocale::ISO639Part1).toUpper();
}

// The values of aText each followed by aDelimiter; what follows the last one is no value.
QStringList SplitByDelimiter(QString aText, const QString &aDelimiter)
{
    QStringList values;
    // indexOf finds an empty delimiter at 0 each time, so the loop below would not end.
    if (aDelimiter.isEmpty())
        return values;
    // With "*;;*", "Ann*;;*12*;;*rest" gives "Ann" and "12"; a lone "Ann" gives no value.
    for (qsizetype at = aText.indexOf(aDelimiter); at >= 0; at = aText.indexOf(aDelimiter)) {
        values.append(aText.left(at));
        aText.remove(0, at + aDelimiter.size());
    }
    return values;
}

// "|1", "|2"... replaced by the values in one pass: the longest number in range wins, so
// "|12" is the twelfth value when there are twelve and the first value then "2" otherwise,
// and a value put in is never searched again.
QString ReplaceMacros(const QString &aText, const QStringList &aValues)
{
    QString result;
    result.reserve(aText.size());
    for (qsizetype at = 0; at < aText.size();) {
        if (aText[at] == u'|') {
            qsizetype end = at + 1;
            qsizetype best = -1;
            qint64 number = 0;
            // At most nine digits are read, so the number also fits the int that toInt returns
            // below.
            while (end < aText.size() && aText[end].isDigit() && end - at <= 9) {
                number = number * 10 + aText[end].digitValue();
                ++end;
                if (number >= 1 && number <= aValues.size())
                    best = end;
            }
            // best is the end of the longest number in range, or -1. With three values "|0" and
            // "|9" have none, so the bar is copied as an ordinary character and the digit follows
            // it.
            if (best > 0) {
                result += aValues[aText.mid(at + 1, best - at - 1).toInt() - 1];
                at = best;
                continue;
            }
        }
        result += aText[at];
        ++at;
    }
    return result;
}

qsizetype IndexOfCode(const QList<std::pair<QString, TLanguageInfo>> &aList, const QString &aCode)
{
    for (qsizetype index = 0; index < aList.size(); ++index) {
        if (aList[index].first.compare(aCode, Qt::CaseInsensitive) == 0)
            return index;
    }
    return -1;
}

} // namespace

TLingroveManager::TLingroveManager(QObject *aOwner)
    : QObject(aOwner)
    , fFDMemTable(std::make_unique<TMemTable>())
{
    fFDMemTable->setObjectName(u"FDMemTable1"_s);
}

TLingroveManager::~TLingroveManager()
{
    SetActive(false);
}

void TLingroveManager::BeginLoad()
{
    fLoading = true;
}

void TLingroveManager::Loaded()
{
    // Cleared first, or SetActive would only note the request again.
    fLoading = false;
    if (fStateBuffer) {
        fStateBuffer = false;
        SetActive(true);
    }
}

void TLingroveManager::ReadResourcesBin(QByteArrayView aData)
{
    fStoredInForm.append(TStoredLanguages::Read(aData));
}

QByteArray TLingroveManager::WriteResourcesBin() const
{
    return TStoredLanguages::Write(fStoredInForm);
}

void TLingroveManager::SetActive(bool bValue)
{
    if (bValue == fActive)
        return;
    if (fLoading) {
        fStateBuffer = bValue;
        return;
    }
    // Set before the load, so that SwitchOff, called from LoadCurrentLanguage, finds the component
    // on and really undoes the switch-on.
    fActive = bValue;
    if (bValue) {
        FillLanguageList();
        LoadCurrentLanguage();
        LgvChildsCallRefreshMethod();
    } else {
        fLanguageList.clear();
        UnloadLanguage();
    }
}

template <typename T> void TLingroveManager::ChangeSetting(T &aField, const T &aValue)
{
    if (aField == aValue)
        return;
    // The switch-off comes before the assignment because it empties fCurrentLangCode: the other
    // way round, a new language code would be lost. For the same reason, changing another setting
    // while on makes LoadCurrentLanguage start again from the system language.
    const bool wasActive = fActive;
    SetActive(false);
    aField = aValue;
    if (wasActive)
        SetActive(true);
}

void TLingroveManager::SetCurrentLangCode(const QString &aValue)
{
    ChangeSetting(fCurrentLangCode, aValue);
}

void TLingroveManager::SetDefaultLangCode(const QString &aValue)
{
    ChangeSetting(fDefaultLangCode, aValue);
}

void TLingroveManager::SetFilesNamePrefix(const QString &aValue)
{
    ChangeSetting(fFilesNamePrefix, aValue);
}

void TLingroveManager::SetSearchPathAtDesignTime(const QString &aValue)
{
    ChangeSetting(fSearchPathAtDesignTime, aValue);
}

void TLingroveManager::SetSearchPathAtRunTime(const QString &aValue)
{
    ChangeSetting(fSearchPathAtRunTime, aValue);
}

QString TLingroveManager::GetSearchPathDT() const
{
    return SearchPath(fSearchPathAtDesignTime);
}

QString TLingroveManager::GetSearchPathRT() const
{
    return SearchPath(fSearchPathAtRunTime);
}

QString TLingroveManager::ResolveSearchPath(const QString &aSearchPath)
{
    if (QDir::isAbsolutePath(aSearchPath))
        return aSearchPath;
    QString text = aSearchPath;
    int levels = 0;
    // Each pass takes two characters and counts one level. With the program in "/opt/app/bin",
    // "....$AppPath/lang" counts two levels and leaves "$AppPath/lang", which resolves to
    // "/opt/lang".
    while (text.startsWith(u'.')) {
        text.remove(0, 2);
        ++levels;
    }
    QString resolved;
    bool macroFound = false;
    for (const QString &macro : {u"$AppPath"_s, u"$PrjPath"_s, u"$DocPath"_s, u"$HomePath"_s}) {
        if (!text.contains(macro))
            continue;
        QString folder = MacroFolder(macro);
        for (; levels > 0; --levels)
            folder = ParentFolder(folder);
        resolved = folder + text.mid(macro.size());
        macroFound = true;
    }
    if (macroFound)
        return resolved;
    // A bare relative folder lies in the program's folder, whatever was resolved before.
    QString folder = ProgramFolder();
    for (; levels > 0; --levels)
        folder = ParentFolder(folder);
    // ProgramFolder ends with a slash, but a folder reached through ParentFolder has none unless
    // it is the root, so the separator is added only where it is missing.
    if (text.isEmpty() || folder.endsWith(u'/'))
        return folder + text;
    return folder + u'/' + text;
}

void TLingroveManager::FillLanguageList()
{
    fLanguageList.clear();
    for (qsizetype index = 0; index < fStoredInForm.size(); ++index) {
        TLanguageInfo info;
        info.SetStoredInForm(true);
        // ReadResourcesBin only appends to fStoredInForm, so this position keeps naming the same
        // language.
        info.SetStoredInFormIndex(int(index));
        fLanguageList.append({fStoredInForm[index].Code, info});
    }
    ResolveSearchPathRT();
    fUsedSearchPath = fResolvedSearchPathRT;

    // The used folder is listed where it is: the process's current folder stays as it was.
    const QDir folder(fUsedSearchPath);
    // QDir takes an empty path for the current folder, so an empty search path must not be listed.
    const QStringList files = fUsedSearchPath.isEmpty()
                                  ? QStringList()
                                  : folder.entryList(QDir::Files | QDir::Readable, QDir::Name);
    for (const QString &file : files) {
        // The length test demands at least one character of code. With the prefix "Quillora_" (9)
        // and the extension (8), "Quillora_.lgvlang" has 17 characters and is passed over, while
        // "Quillora_FR.lgvlang" has 19 and gives "FR".
        if (file.size() <= fFilesNamePrefix.size() + LanguageFileExtension.size() ||
            !file.startsWith(fFilesNamePrefix, Qt::CaseInsensitive) ||
            !file.endsWith(LanguageFileExtension, Qt::CaseInsensitive))
            continue;
        const QString code = file.mid(fFilesNamePrefix.size(),
                                      file.size() - fFilesNamePrefix.size() - LanguageFileExtension.size());
        // This also drops a second file whose code differs only in case.
        if (IndexOfCode(fLanguageList, code) >= 0)
            continue;
        TLanguageInfo info;
        info.SetFileName(file);
        info.SetFileAndPathStr(fUsedSearchPath + u'/' + file);
        fLanguageList.append({code, info});
    }
    // The sort must be stable: when two stored languages share a code, the one read first stays
    // first, and IndexOfCode returns that one.
    std::stable_sort(fLanguageList.begin(), fLanguageList.end(), [](const auto &aLeft, const auto &aRight) {
        return aLeft.first.compare(aRight.first, Qt::CaseInsensitive) < 0;
    });
}

void TLingroveManager::SwitchOff()
{
    SetActive(false);
    // A component used while off still lets go of the current language.
    fCurrentLangCode.clear();
}

// Works on the list made by FillLanguageList, which a switch-off empties; with an empty list it
// ends in SwitchOff. With "EN" and "FR" on offer and "EN" as default, a current code "DE" is not
// found and is replaced by "EN". Matching ignores case.
void TLingroveManager::LoadCurrentLanguage()
{
    if (fCurrentLangCode.isEmpty())
        fCurrentLangCode = SystemLanguageCode();
    qsizetype index = IndexOfCode(fLanguageList, fCurrentLangCode);
    if (index < 0) {
        fCurrentLangCode = fDefaultLangCode;
        index = IndexOfCode(fLanguageList, fCurrentLangCode);
    }
    if (index < 0) {
        SwitchOff();
        return;
    }
    const TLanguageInfo info = fLanguageList[index].second;
    if (info.StoredInForm()) {
        if (info.StoredInFormIndex() < 0 || info.StoredInFormIndex() >= fStoredInForm.size()) {
            SwitchOff();
            return;
        }
        // A stored table that cannot be loaded turns the component off without telling the caller,
        // whereas a failing language file below also passes its exception on.
        try {
            fFDMemTable->LoadFromBytes(fStoredInForm[info.StoredInFormIndex()].Table);
            IndexLanguageTable();
        } catch (const Exception &) {
            SwitchOff();
        }
        return;
    }
    const QString path = info.FileAndPathStr();
    // The file may have gone since the folder was listed. The user is told, nothing is thrown, and
    // the table loaded before stays in use for lookups.
    if (!QFileInfo::exists(path)) {
        Prompts().ShowMessage(u"The file: "_s + path + u" can not be found"_s);
        SwitchOff();
        return;
    }
    try {
        fFDMemTable->LoadFromFile(path);
        IndexLanguageTable();
    } catch (...) {
        SwitchOff();
        throw;
    }
}

// Must follow each load, because the index holds row numbers of the table just loaded. On failure
// it leaves an empty index and a closed table, so that Lookup raises an error instead of reporting
// the ids as missing.
void TLingroveManager::IndexLanguageTable()
{
    fIdIndex.clear();
    const TField *id = fFDMemTable->FindField(u"Id"_s);
    const TField *text = fFDMemTable->FindField(u"DefsString"_s);
    const auto fail = [this](const QString &aWhy) {
        fIdIndex.clear();
        fFDMemTable->Close();
        throw EDatasetStorage(u"La table de langue ne peut pas servir : "_s + aWhy);
    };
    // fail throws, so both columns are known to exist from here on, and Lookup relies on
    // DefsString being there.
    if (id == nullptr || text == nullptr)
        fail(u"il lui manque la colonne Id ou DefsString."_s);
    const int idColumn = id->Index();
    fIdIndex.reserve(fFDMemTable->VisibleCount());
    for (int row = 0; row < fFDMemTable->VisibleCount(); ++row) {
        const QString key = fFDMemTable->Value(row, idColumn).toString();
        // insert would silently replace the earlier row, hence the test first. Ids are compared
        // with case, unlike the keys of custom labels.
        if (fIdIndex.contains(key))
            fail(u"l'identifiant « %1 » y est deux fois."_s.arg(key));
        fIdIndex.insert(key, row);
    }
}

// Lets go of the language code only: the table and its index stay, and lookups go on answering
// from them.
void TLingroveManager::UnloadLanguage()
{
    fCurrentLangCode.clear();
}

QString TLingroveManager::CustomLabel(const QString &aKey) const
{
    // The first item with the key wins, and the text runs from the first "=" to the end: "k=a=b"
    // gives "a=b". An unknown key and a label without text both give an empty string, which sends
    // Lookup to the table.
    for (const QString &item : fCustomLabels) {
        const qsizetype equals = item.indexOf(u'=');
        const QString key = equals < 0 ? item : item.left(equals);
        if (key.compare(aKey, Qt::CaseInsensitive) == 0)
            return equals < 0 ? QString() : item.mid(equals + 1);
    }
    return QString();
}

QString TLingroveManager::Lookup(const QString &DefID, const QString &AsDesigned, bool CustomPriority,
                                 TLookupForm aForm)
{
    QString designed = AsDesigned;
    if (aForm == TLookupForm::Component) {
        // The designed text may be what an earlier lookup returned, still marked. Without this
        // step the markers would pile up, "¤Open" becoming "¤¤Open" on the next pass.
        for (const QChar marker : {BlankMarker, MissingMarker, DesignedMarker}) {
            if (designed.startsWith(marker))
                designed.remove(0, 1);
        }
    } else {
        // Here the marker was followed by the id, so the cut goes through the first colon:
        // "¤42:Open" becomes "Open". A text without a colon is kept whole.
        for (const QChar marker : {BlankMarker, MissingMarker, DesignedMarker}) {
            const qsizetype colon = designed.indexOf(u':');
            if (designed.startsWith(marker) && colon >= 0)
                designed.remove(0, colon + 1);
        }
    }
    const QString marked = aForm == TLookupForm::Component ? designed : DefID + u':' + designed;

    QString result;
    if (CustomPriority && !fCustomLabels.isEmpty())
        result = CustomLabel(DefID);
    // A custom label that has text answers before the table is looked at, so it works even with no
    // language loaded. Without CustomPriority the labels are not consulted.
    if (!CustomPriority || result.isEmpty()) {
        if (!fFDMemTable->Active())
            throw EDatabaseError(u"Aucune table de langue n'est chargée."_s);
        const auto row = fIdIndex.constFind(DefID);
        if (row == fIdIndex.constEnd()) {
            result = MissingMarker + marked;
        } else {
            result = fFDMemTable->Value(*row, fFDMemTable->FieldByName(u"DefsString"_s)->Index()).toString();
            // A text of spaces only counts as blank: for a component designed "Open" the answer is
            // "~Open".
            if (result.trimmed().isEmpty())
                result = BlankMarker + marked;
        }
    }
    // Tested last, so it holds for a custom label as well as for a table text. Whatever follows
    // the marker in the text found is dropped: "⍻" gives "⍻Open" for a component designed "Open".
    if (result.startsWith(DesignedMarker))
        result = DesignedMarker + marked;
    return result;
}

QString TLingroveManager::GetCompLang(const QString &DefID, const QString &AsDesigned, bool CustomPriority)
{
    return Lookup(DefID, AsDesigned, CustomPriority, TLookupForm::Component);
}

QString TLingroveManager::GetLang(const QString &DefID, const QString &AsDesigned, bool CustomPriority)
{
    return Lookup(DefID, AsDesigned, CustomPriority, TLookupForm::TextId);
}

QString TLingroveManager::GetLang(const QString &DefID, bool CustomPriority)
{
    // With no designed text, a missing key 42 comes back as "¤42:".
    return GetLang(DefID, QString(), CustomPriority);
}

int TLingroveManager::ResolveLang(const QString &DefID, const QString &AsDesigned, const QString &aTitleApp,
                                  const QString &aMacros, QString &aBuffer, bool CustomPriority)
{
    Q_UNUSED(AsDesigned);
    try {
        QString text = GetLang(DefID, CustomPriority);
        // The title goes in before the numbered macros, so a "|1" inside it is replaced too when
        // values are given.
        text.replace(u"|t"_s, aTitleApp);
        if (!aMacros.trimmed().isEmpty())
            text = ReplaceMacros(text, SplitByDelimiter(aMacros, u"*;;*"_s));
        aBuffer = text;
        // A missing key still counts as success, since its marked answer is not empty. Only the
        // replacements can leave nothing, as with the text "|t" and an empty title; aBuffer has
        // then been emptied although the result is -1.
        return text.isEmpty() ? -1 : 0;
    } catch (const std::exception &) {
        return -1;
    }
}

void TLingroveManager::AddCustomLabel(const QString &ACustomKey, const QString &ATextLabel)
{
    // Appends without looking for the key: an older label with the same key keeps winning in
    // CustomLabel until it is deleted.
    fCustomLabels.append(ACustomKey + u'=' + ATextLabel);
}

void TLingroveManager::DeleteCustomLabel(const QString &ACustomKey)
{
    for (qsizetype index = 0; index < fCustomLabels.size(); ++index) {
        const QString &item = fCustomLabels[index];
        const qsizetype equals = item.indexOf(u'=');
        if ((equals < 0 ? item : item.left(equals)).compare(ACustomKey, Qt::CaseInsensitive) == 0) {
            // Only the first match goes, so a later label with the same key comes into force.
            fCustomLabels.removeAt(index);
            return;
        }
    }
}

void TLingroveManager::InsertLgvChild(TFormTranslator *AComponent)
{
    if (!fSlave)
        fSlave = std::make_unique<QList<QPointer<TFormTranslator>>>();
    // The list holds weak pointers and owns no translator. Adding one twice would refresh it
    // twice; SetTranslationManager avoids that by returning early for the same manager.
    fSlave->append(AComponent);
}

void TLingroveManager::RemoveLgvChild(TFormTranslator *AComponent)
{
    if (!fSlave)
        return;
    // Entries of translators already freed are swept out in the same pass, as are repeated entries
    // of AComponent.
    fSlave->removeIf([AComponent](const QPointer<TFormTranslator> &aChild) {
        return aChild.isNull() || aChild.data() == AComponent;
    });
    if (fSlave->isEmpty())
        fSlave.reset();
}

void TLingroveManager::LgvChildsCallRefreshMethod()
{
    if (!fActive || !fSlave)
        return;
    // A refresh may register or remove translators: the round goes over the list as it
    // stood, and a translator freed meanwhile is passed over.
    const QList<QPointer<TFormTranslator>> children = *fSlave;
    for (const QPointer<TFormTranslator> &child : children) {
        // A failure in one window neither keeps the others from being translated nor reaches the
        // caller of SetActive; that window keeps the texts written before the failure.
        try {
            if (child)
                child->RefreshTranslation();
        } catch (...) {
        }
    }
}
