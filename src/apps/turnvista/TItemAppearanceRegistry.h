#pragma once

#include <QList>
#include <QString>
#include <functional>

class QObject;
struct QMetaObject;
class TPresetItemObjects;

enum class TItemAppearanceUse
{
    Item,
    ItemEdit
};

struct TItemAppearanceRegistration
{
    QString Name;
    const QMetaObject *Class = nullptr;
    TItemAppearanceUse Use = TItemAppearanceUse::Item;
    QString UnitName;
    std::function<TPresetItemObjects *(QObject *aOwner)> Create;
};

// The process-wide name -> list item appearance registry: a list names its item and
// item-edit appearances by registered name or by class name.
class TItemAppearanceRegistry
{
public:
    // A registration under a name already registered replaces it.
    static void Register(const TItemAppearanceRegistration &aRegistration);
    static void Unregister(const QList<const QMetaObject *> &aClasses);
    static QList<TItemAppearanceRegistration> Registrations();
    static bool IsRegisteredFor(const QMetaObject *aClass, TItemAppearanceUse aUse);
    // Raises an Exception when nothing is registered under the name.
    static TPresetItemObjects *Create(const QString &aNameOrClass, QObject *aOwner);
};
