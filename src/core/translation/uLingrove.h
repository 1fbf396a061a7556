#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class TLingroveManager;

// The form translator of one window, owned by that window: when its translation component
// refreshes its children (after a switch-on or a change of language), it translates the
// window. Setting its TranslationManager registers it there; freeing it takes it off.
class TFormTranslator : public QObject
{
    Q_OBJECT

public:
    explicit TFormTranslator(QWidget *aOwner);
    ~TFormTranslator() override;

    QWidget *Owner() const { return FOwner; }
    bool TranslateOnRefresh() const { return FTranslateOnRefresh; }
    void SetTranslateOnRefresh(bool bValue) { FTranslateOnRefresh = bValue; }
    TLingroveManager *TranslationManager() const { return FTranslationManager; }
    void SetTranslationManager(TLingroveManager *aManager);
    // Components whose name holds the whole of this text keep their texts.
    const QString &ExcludeText() const { return FExcludeText; }
    void SetExcludeText(const QString &aValue) { FExcludeText = aValue; }
    // Seconds the last translation of the window took, in the user's number format.
    const QString &LastTranslateTime() const { return FLastTranslateTime; }
    void SetLastTranslateTime(const QString &aValue) { FLastTranslateTime = aValue; }

    void RefreshTranslation();

private:
    QPointer<QWidget> FOwner;
    bool FTranslateOnRefresh = true;
    QPointer<TLingroveManager> FTranslationManager;
    QString FExcludeText;
    QString FLastTranslateTime;
};

// Translates every named component of aWindow, then the window itself, with the texts of
// the translator's component under the keys window + "." + component + "." + property:
// "Caption" the window's title; "Text" a label's, button's, group box's, action's or menu's
// text or a tab's text ("Caption", the title, for a widget with none of these); "Hint" a
// tool tip; "TextPrompt" a line edit's placeholder, the only text of a line edit that is
// translated. What a user types or picks (line edits, spin boxes, combo boxes, text
// editors) is never written. Always 0.
int TranslateForm(TFormTranslator &aTranslator, QWidget &aWindow);
void TranslateComponent(TFormTranslator &aTranslator, QWidget &aWindow, QObject &aComponent);
