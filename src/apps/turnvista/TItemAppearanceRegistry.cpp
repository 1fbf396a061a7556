/*
 * Keeps appearance registrations in one list shared by the whole process and turns a registered
 * name or class name into a new appearance by calling the factory stored in the matching entry.
 * Lookup walks the list in registration order and stops at the first match.
 */
#include "apps/turnvista/TItemAppearanceRegistry.h"

#include "platform/Exception.h"

#include <QMetaObject>

using namespace Qt::StringLiterals;

namespace {

// The list is built on first use, so a registration made during static initialisation of another
// unit finds it ready.
QList<TItemAppearanceRegistration> &Entries()
{
    static QList<TItemAppearanceRegistration> entries;
    return entries;
}

} // namespace

void TItemAppearanceRegistry::Register(const TItemAppearanceRegistration &aRegistration)
{
    for (TItemAppearanceRegistration &entry : Entries()) {
        if (entry.Name == aRegistration.Name) {
            // Overwriting in place keeps the entry's position, which decides who wins in Create.
            entry = aRegistration;
            return;
        }
    }
    Entries().append(aRegistration);
}

void TItemAppearanceRegistry::Unregister(const QList<const QMetaObject *> &aClasses)
{
    Entries().removeIf(
        [&aClasses](const TItemAppearanceRegistration &aEntry) { return aClasses.contains(aEntry.Class); });
}

QList<TItemAppearanceRegistration> TItemAppearanceRegistry::Registrations()
{
    return Entries();
}

bool TItemAppearanceRegistry::IsRegisteredFor(const QMetaObject *aClass, TItemAppearanceUse aUse)
{
    for (const TItemAppearanceRegistration &entry : Entries()) {
        if (entry.Class == aClass && entry.Use == aUse)
            return true;
    }
    return false;
}

TPresetItemObjects *TItemAppearanceRegistry::Create(const QString &aNameOrClass, QObject *aOwner)
{
    for (const TItemAppearanceRegistration &entry : Entries()) {
        // Both tests run per entry, so an earlier entry's class name beats a later entry's
        // registered name. Class is dereferenced here and must be set.
        if (entry.Name == aNameOrClass || QLatin1String(entry.Class->className()) == aNameOrClass)
            return entry.Create(aOwner);
    }
    throw Exception(u"Aucune apparence d'élément de liste n'est enregistrée sous « "_s + aNameOrClass +
                    u" »"_s);
}
