// The door window's decisions without widgets: status codes, the code field, the holder
// read from a loaded ticket table, and the shared zero-padded number and rights answer.
#include "apps/wicketeer/TCodebarInput.h"
#include "apps/wicketeer/TTicketEntries.h"
#include "apps/wicketeer/TTicketHolder.h"
#include "apps/wicketeer/TTicketStatus.h"
#include "core/startup/uMainServices.h"
#include "platform/Exception.h"
#include "platform/memtable/TMemTable.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Checks the ticket window's decision functions by calling them directly, with no server, window
// or event loop. Most slots take their cases from a companion slot of the same name ending in
// _data, and QTest runs the test once per row, so a new case is a new row. The two ticket table
// tests build TMemTable objects by hand, and TTicketHolder::Locate reads back what was stored. The
// declarations here come first because addColumn and QFETCH carry the custom row types through
// Qt's metatype system.
Q_DECLARE_METATYPE(TTicketDisplay)
Q_DECLARE_METATYPE(std::optional<TTicketHolder>)
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// A full ticket, returned by value so that a test can alter its copy without touching another's.
// EnteredAt is left unset; only the texts DoorTime and DoorID tell of the entry, so a test that
// compares entry times must fill EnteredAt itself, as ownEntry does.
TTicketHolder Holder42()
{
    TTicketHolder holder;
    holder.BilletNo = 42;
    holder.Name = u"Jeanne D'Arc"_s;
    holder.Company = u"Forges du Nord"_s;
    holder.Phone = u"819-555-0142"_s;
    holder.Seller = u"Marc Tremblay"_s;
    holder.TableTag = u"7"_s;
    holder.Paid = true;
    holder.DoorTime = u"2026-12-17 19:30:00"_s;
    holder.DoorID = u"2"_s;
    return holder;
}

// Builds the expected display from the same holder handed to the code under test. The number goes
// through FormatZeroPadded, so 42 becomes 0042, and formatZeroPadded checks that function on its
// own. An empty TableTag must give an empty line, not the bare label.
TTicketDisplay HolderLines(const TTicketHolder &aHolder, const QString &aWarning)
{
    TTicketDisplay display;
    display.Number = uMainServices::FormatZeroPadded(aHolder.BilletNo, 4);
    display.Name = aHolder.Name;
    display.Company = aHolder.Company;
    display.Phone = aHolder.Phone;
    display.Seller = aHolder.Seller;
    display.TableLog = aHolder.TableTag.isEmpty() ? QString() : u"Table : "_s + aHolder.TableTag;
    display.UnPaidVisible = !aHolder.Paid;
    display.Warning = aWarning;
    return display;
}

// Leaves the other fields at the defaults of TTicketDisplay, so a row using it also demands that
// no number, name or unpaid mark is shown when no holder is given.
TTicketDisplay WarningOnly(const QString &aWarning)
{
    TTicketDisplay display;
    display.Warning = aWarning;
    return display;
}

} // namespace

class TestWicketeerLogic : public QObject
{
    Q_OBJECT

private slots:
    void display_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<std::optional<TTicketHolder>>("holder");
        QTest::addColumn<TTicketDisplay>("expected");

        const TTicketHolder paid = Holder42();
        // A second copy, changed in two ways at once: the unpaid mark must appear and the table
        // line must vanish. The paid copy above stays as it was for the other rows.
        TTicketHolder unpaidNoTable = Holder42();
        unpaidNoTable.Paid = false;
        unpaidNoTable.TableTag.clear();
        const std::optional<TTicketHolder> none;

        // A positive code means admitted, whatever its size: 57, 3 and 12 give the same text,
        // which names ticket 42 and leaves the code's own value out.
        QTest::newRow("admitted") << 57 << std::optional(paid) << HolderLines(paid, u"#42 validé"_s);
        QTest::newRow("admitted, unpaid, no table")
            << 3 << std::optional(unpaidNoTable) << HolderLines(unpaidNoTable, u"#42 validé"_s);
        QTest::newRow("admitted, not loaded") << 12 << none << WarningOnly(u"#42 validé"_s);
        QTest::newRow("not sold") << -1 << none << WarningOnly(u"Billet non vendu: #42"_s);
        QTest::newRow("cancelled") << -2 << none << WarningOnly(u"Billet annulé: #42"_s);
        QTest::newRow("already entered")
            << -3 << std::optional(paid)
            << HolderLines(paid, u"Billet déja entré à 2026-12-17 19:30:00, à la porte #2"_s);
        // Never another ticket's time or door: without its own row they stay empty.
        QTest::newRow("already entered, not loaded")
            << -3 << none << WarningOnly(u"Billet déja entré à , à la porte #"_s);
        QTest::newRow("not found") << -4 << none
                                   << WarningOnly(u"Billet non trouvé dans la base de donnée: #42"_s);
        // Zero and codes below -4 have no meaning here. The rows pass a full holder on purpose:
        // the result must still be the blank display, so a known holder alone must not make
        // anything appear.
        QTest::newRow("zero") << 0 << std::optional(paid) << TTicketDisplay();
        QTest::newRow("below -4") << -7 << std::optional(paid) << TTicketDisplay();
    }

    void display()
    {
        QFETCH(int, code);
        QFETCH(std::optional<TTicketHolder>, holder);
        QFETCH(TTicketDisplay, expected);
        // The ticket number is passed apart from the holder, which is how the warning can name #42
        // when the holder is empty. The fields are compared one at a time so that a failure points
        // at the one that differs.
        const TTicketDisplay shown = TTicketStatus::Display(code, 42, holder);
        QCOMPARE(shown.Number, expected.Number);
        QCOMPARE(shown.Name, expected.Name);
        QCOMPARE(shown.Company, expected.Company);
        QCOMPARE(shown.Phone, expected.Phone);
        QCOMPARE(shown.Seller, expected.Seller);
        QCOMPARE(shown.TableLog, expected.TableLog);
        QCOMPARE(shown.Warning, expected.Warning);
        QCOMPARE(shown.UnPaidVisible, expected.UnPaidVisible);
    }

    void presenceCount_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("econo");
        QTest::addColumn<std::optional<int>>("expected");
        QTest::newRow("admitted") << 57 << false << std::optional(57);
        // With the reduced traffic flag even a positive code yields no count. An empty optional is
        // not the same as a count of zero, so the caller can tell "nothing to show" from "nobody
        // present".
        QTest::newRow("admitted, reduced traffic") << 57 << true << std::optional<int>();
        // Zero and the refusal codes carry no count. The row name is formatted printf style, so
        // the second row is called "code -1".
        for (int code : {0, -1, -2, -3, -4, -7})
            QTest::addRow("code %d", code) << code << false << std::optional<int>();
    }

    void presenceCount()
    {
        QFETCH(int, code);
        QFETCH(bool, econo);
        QFETCH(std::optional<int>, expected);
        QCOMPARE(TTicketStatus::PresenceCount(code, econo), expected);
        QCOMPARE(TTicketStatus::PresenceText(57), u"Nombre de personne présentes: 57"_s);
    }

    void needsReload()
    {
        TTicketHolder entered = Holder42();
        TTicketHolder loadedBeforeEntry = Holder42();
        loadedBeforeEntry.DoorTime.clear();
        loadedBeforeEntry.DoorID.clear();
        // Only -3, already entered, can ask for a reload, and only when the loaded row cannot tell
        // when and where: its door and time are empty, or there is no row. The last two checks
        // show that a missing row is no reason by itself for codes 5 and -1.
        QVERIFY(!TTicketStatus::NeedsReload(-3, entered));
        QVERIFY(TTicketStatus::NeedsReload(-3, loadedBeforeEntry));
        QVERIFY(TTicketStatus::NeedsReload(-3, std::nullopt));
        QVERIFY(!TTicketStatus::NeedsReload(5, std::nullopt));
        QVERIFY(!TTicketStatus::NeedsReload(-1, std::nullopt));
    }

    void ownEntry_data()
    {
        // A scan of door 2 left at 20:15:00.600 on the server's clock; its answer was lost and
        // the ticket read again holds an entry.
        QTest::addColumn<QString>("doorID");
        QTest::addColumn<QTime>("enteredAt");   // invalid: not entered
        QTest::addColumn<QTime>("knownBefore"); // the entry this station knew; invalid: none
        QTest::addColumn<bool>("serverClockKnown");
        QTest::addColumn<bool>("own");
        QTest::newRow("this door, after the scan left")
            << u"2"_s << QTime(20, 15, 1) << QTime() << true << true;
        // The edge of the comparison. The stored entry has whole seconds while the scan left at
        // 20:15:00.600, so a plain comparison would call 20:15:00 earlier and disown the entry.
        // The sending time has to be taken down to its second first; 20:14:59 in the next row then
        // still counts as earlier.
        QTest::newRow("this door, the second it left")
            << u"2"_s << QTime(20, 15, 0) << QTime() << true << true;
        QTest::newRow("this door, earlier") << u"2"_s << QTime(20, 14, 59) << QTime() << true << false;
        QTest::newRow("this door, minutes earlier") << u"2"_s << QTime(20, 5, 0) << QTime() << true << false;
        QTest::newRow("another door") << u"1"_s << QTime(20, 15, 1) << QTime() << true << false;
        QTest::newRow("not entered") << QString() << QTime() << QTime() << true << false;
        // Door and time both fit the scan, yet the same entry was known before it left, so this
        // scan cannot have made it. The row after it has a different earlier entry, 19:00:00, and
        // there the new one is taken as the station's own.
        QTest::newRow("the entry known before")
            << u"2"_s << QTime(20, 15, 1) << QTime(20, 15, 1) << true << false;
        QTest::newRow("an entry erased and made again")
            << u"2"_s << QTime(20, 15, 1) << QTime(19, 0, 0) << true << true;
        // Without a server clock no time can be compared, so the door and the change from the
        // entry known before have to decide. An entry at 20:05:00 counts as own here, though it
        // would be refused with the clock known.
        QTest::newRow("no server clock, new entry") << u"2"_s << QTime(20, 5, 0) << QTime() << false << true;
        QTest::newRow("no server clock, the entry known before")
            << u"2"_s << QTime(20, 5, 0) << QTime(20, 5, 0) << false << false;
    }

    void ownEntry()
    {
        QFETCH(QString, doorID);
        QFETCH(QTime, enteredAt);
        QFETCH(QTime, knownBefore);
        QFETCH(bool, serverClockKnown);
        QFETCH(bool, own);
        const QDate day(2026, 12, 17);
        TTicketHolder after = Holder42();
        after.DoorID = doorID;
        // An invalid QTime stands for no entry and becomes an invalid QDateTime. Building a date
        // with an invalid time instead could yield midnight, which would look like a real entry.
        after.EnteredAt = enteredAt.isValid() ? QDateTime(day, enteredAt) : QDateTime();
        TTicketHolder before = Holder42();
        before.DoorID = knownBefore.isValid() ? u"2"_s : QString();
        before.EnteredAt = knownBefore.isValid() ? QDateTime(day, knownBefore) : QDateTime();
        const QDateTime sent = serverClockKnown ? QDateTime(day, QTime(20, 15, 0, 600)) : QDateTime();
        QCOMPARE(TTicketStatus::IsOwnEntry(before, after, 2, sent), own);
        // Repeated for each row: when the ticket could not be read again there is no entry to
        // claim, whatever was known before.
        QVERIFY(!TTicketStatus::IsOwnEntry(before, std::nullopt, 2, sent));
    }

    void stripInputMask_data()
    {
        QTest::addColumn<QString>("scanned");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two characters") << u"990042"_s << u"AB"_s << u"0042"_s;
        // The mask's characters are not matched against the scan. Both AB and 99 take two
        // characters off 990042 and leave 0042, so a mask works as a prefix length.
        QTest::newRow("only the length counts") << u"990042"_s << u"99"_s << u"0042"_s;
        QTest::newRow("no mask") << u"42"_s << QString() << u"42"_s;
        QTest::newRow("one digit left") << u"990"_s << u"AB"_s << u"0"_s;
    }

    void stripInputMask()
    {
        QFETCH(QString, scanned);
        QFETCH(QString, mask);
        QFETCH(QString, expected);
        QCOMPARE(TCodebarInput::StripInputMask(scanned, mask), expected);
    }

    void inputMaskLeavingNothing_data()
    {
        QTest::addColumn<QString>("scanned");
        // The mask in the test below has three characters. Taking three from 990 leaves nothing
        // and 42 is too short to begin with; both must raise the same error instead of giving an
        // empty code.
        QTest::newRow("as long as the mask") << u"990"_s;
        QTest::newRow("shorter than the mask") << u"42"_s;
    }

    void inputMaskLeavingNothing()
    {
        QFETCH(QString, scanned);
        try {
            // The call has to throw. If it returns, QFAIL records the failure and leaves the test.
            // The message is built from the mask: three characters to remove plus at least one to
            // keep gives the minimum of four.
            TCodebarInput::StripInputMask(scanned, u"ABC"_s);
            QFAIL("no error");
        } catch (const EConvertError &e) {
            QCOMPARE(e.Message(),
                     u"Code trop court : avec le masque de saisie de 3 caractères, le code lu doit "
                     u"compter au moins 4 caractères."_s);
        }
    }

    void ticketNumber()
    {
        // Leading zeros are dropped and the number is read as decimal. The next lines stand on
        // both sides of the int limit: 2147483647 is accepted, one more throws, and so does an
        // empty text.
        QCOMPARE(TCodebarInput::TicketNumber(u"0042"_s), 42);
        QCOMPARE(TCodebarInput::TicketNumber(u"2147483647"_s), 2147483647);
        QVERIFY_THROWS_EXCEPTION(EConvertError, TCodebarInput::TicketNumber(QString()));
        QVERIFY_THROWS_EXCEPTION(EConvertError, TCodebarInput::TicketNumber(u"2147483648"_s));
        QVERIFY_THROWS_EXCEPTION(EConvertError, TCodebarInput::TicketNumber(u"99999999999"_s));
    }

    void holderFromTable()
    {
        // Just some of the ticket columns are created: there is none for the phone, the company or
        // the seller. Locate must still return a holder, so it has to cope with a table that lacks
        // them.
        TMemTable billets;
        billets.AddField(u"BilletNo"_s, TFieldType::Integer);
        billets.AddField(u"AcheteurNomComplet"_s, TFieldType::String, 75);
        billets.AddField(u"TableTag"_s, TFieldType::String, 50);
        billets.AddField(u"BilletPaye"_s, TFieldType::Boolean);
        billets.AddField(u"DoorID"_s, TFieldType::Integer);
        billets.AddField(u"DoorTime"_s, TFieldType::DateTime);
        billets.Open();
        // Appends and posts one row. DoorTime is written only along with a door, and TableTag is
        // never written, so those fields stay null and must come back as empty texts.
        const auto add = [&billets](int aNo, const QString &aName, const QVariant &aPaid,
                                    const QVariant &aDoor) {
            billets.Append();
            billets.FieldByName(u"BilletNo"_s)->SetAsInteger(aNo);
            billets.FieldByName(u"AcheteurNomComplet"_s)->SetAsString(aName);
            billets.FieldByName(u"BilletPaye"_s)->SetAsVariant(aPaid);
            billets.FieldByName(u"DoorID"_s)->SetAsVariant(aDoor);
            if (!aDoor.isNull())
                billets.FieldByName(u"DoorTime"_s)
                    ->SetAsDateTime(QDateTime(QDate(2026, 12, 17), QTime(19, 30)));
            billets.Post();
        };
        // Neighbours chosen to expose a loose search: 41 stands before 42, and 420 begins with the
        // same digits. Finding 42 must give the name Jeanne and no other.
        add(41, u"Autre"_s, true, 1);
        add(42, u"Jeanne"_s, QVariant(), QVariant());
        add(420, u"Plus loin"_s, false, QVariant());
        // A sale at the door records the time of day alone.
        add(43, u"Vendu à la porte"_s, true, 1);
        // Post leaves the table on the row just added, so this edit changes ticket 43. The call
        // must therefore follow its add directly. The date 1899-12-30 is day zero of the Delphi
        // date type, and the expected text drops it and shows 22:23:38 alone.
        billets.Edit();
        billets.FieldByName(u"DoorTime"_s)->SetAsDateTime(QDateTime(QDate(1899, 12, 30), QTime(22, 23, 38)));
        billets.Post();

        const std::optional<TTicketHolder> jeanne = TTicketHolder::Locate(billets, 42);
        QVERIFY(jeanne.has_value());
        QCOMPARE(jeanne->Name, u"Jeanne"_s);
        QVERIFY(!jeanne->Paid); // an empty BilletPaye is not paid
        QVERIFY(jeanne->DoorTime.isEmpty());
        QVERIFY(jeanne->DoorID.isEmpty());
        QVERIFY(jeanne->TableTag.isEmpty());

        const std::optional<TTicketHolder> other = TTicketHolder::Locate(billets, 41);
        QVERIFY(other.has_value());
        QVERIFY(other->Paid);
        QCOMPARE(other->DoorID, u"1"_s);
        QCOMPARE(other->DoorTime, u"2026-12-17 19:30:00"_s);
        QCOMPARE(other->EnteredAt, QDateTime(QDate(2026, 12, 17), QTime(19, 30)));
        QVERIFY(!jeanne->EnteredAt.isValid());

        const std::optional<TTicketHolder> soldAtTheDoor = TTicketHolder::Locate(billets, 43);
        QVERIFY(soldAtTheDoor.has_value());
        QCOMPARE(soldAtTheDoor->DoorTime, u"22:23:38"_s);

        // An unknown number and a table that was never opened both give an empty optional, without
        // an exception.
        QVERIFY(!TTicketHolder::Locate(billets, 44).has_value());
        TMemTable closed;
        QVERIFY(!TTicketHolder::Locate(closed, 42).has_value());
    }

    void admissionWrittenOutsideTheChangeLog()
    {
        TMemTable billets;
        billets.AddField(u"BilletNo"_s, TFieldType::Integer);
        billets.AddField(u"AcheteurNomComplet"_s, TFieldType::String, 75);
        billets.AddField(u"DoorID"_s, TFieldType::Integer);
        billets.AddField(u"DoorTime"_s, TFieldType::DateTime);
        billets.Open();
        for (int no : {41, 42}) {
            billets.Append();
            billets.FieldByName(u"BilletNo"_s)->SetAsInteger(no);
            billets.Post();
        }
        // Takes the two appended rows out of the change log. Without it they would count as
        // pending inserts, and the expected count of one change further down could not hold.
        billets.CommitUpdates();
        // A change this station has not sent yet stays pending with its original values.
        QVERIFY(billets.Locate(u"BilletNo"_s, 41));
        billets.Edit();
        billets.FieldByName(u"AcheteurNomComplet"_s)->SetAsString(u"Jeanne"_s);
        billets.Post();

        // The milliseconds are there to be cut: 19:30:12.874 must be stored as 19:30:12, not
        // rounded up to 13.
        const QDateTime answered(QDate(2026, 12, 17), QTime(19, 30, 12, 874));
        TTicketEntries::WriteAdmission(billets, 42, 3, answered);
        TTicketEntries::WriteAdmission(billets, 41, 3, answered);
        TTicketEntries::WriteAdmission(billets, 4200, 3, answered); // not loaded: nothing
        // Still the one buyer's name edited above, although ticket 41 itself received an
        // admission. Caching must also be on afterwards, so a write that goes round the log has to
        // leave that switch as it found it.
        QCOMPARE(billets.ChangeCount(), 1);
        QVERIFY(billets.CachedUpdates());
        const std::optional<TTicketHolder> entered = TTicketHolder::Locate(billets, 42);
        QVERIFY(entered.has_value());
        QCOMPARE(entered->DoorID, u"3"_s);
        QCOMPARE(entered->EnteredAt, QDateTime(QDate(2026, 12, 17), QTime(19, 30, 12)));
        QCOMPARE(billets.RecordCount(), 2);
        const std::vector<TChangeRecord> log = billets.ChangeLog();
        QCOMPARE(log.size(), size_t(1));
        // Value 0 is BilletNo, the first field added to the table. The pending change belongs to
        // 41; ticket 42, admitted but not edited, must not appear in the log.
        QCOMPARE(log.front().Current.value(0).toInt(), 41);

        // An entry read from the server replaces the one known here.
        TMemTable fetched;
        fetched.AddField(u"BilletNo"_s, TFieldType::Integer);
        fetched.AddField(u"DoorID"_s, TFieldType::Integer);
        fetched.AddField(u"DoorTime"_s, TFieldType::DateTime);
        fetched.Open();
        fetched.Append();
        fetched.FieldByName(u"BilletNo"_s)->SetAsInteger(42);
        fetched.FieldByName(u"DoorID"_s)->SetAsInteger(2);
        fetched.FieldByName(u"DoorTime"_s)->SetAsDateTime(QDateTime(QDate(2026, 12, 17), QTime(19, 29)));
        fetched.Post();
        // The fetched entry, door 2 at 19:29, is earlier than the one held here, door 3 at
        // 19:30:12, and still wins: the server's answer counts, not the later time. The copy
        // leaves the change log alone as well.
        TTicketEntries::CopyEntry(fetched, billets, 42);
        QCOMPARE(TTicketHolder::Locate(billets, 42)->DoorID, u"2"_s);
        QCOMPARE(TTicketHolder::Locate(billets, 42)->DoorTime, u"2026-12-17 19:29:00"_s);
        QCOMPARE(billets.ChangeCount(), 1);
    }

    void oneTicketStatement()
    {
        // The apostrophe in the name is doubled, as SQL text requires; a single one would end the
        // string at "Souper d". The number goes in without quotes.
        QCOMPARE(TTicketEntries::OneTicketSql(u"Souper d'automne"_s, 60),
                 u"SELECT * FROM Billets WHERE FundRaisingName = 'Souper d''automne' AND BilletNo = 60"_s);
    }

    void formatZeroPadded_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("expected");
        QTest::newRow("42") << 42 << 4 << u"0042"_s;
        QTest::newRow("0") << 0 << 4 << u"0000"_s;
        // The digits argument is a minimum width. Longer numbers pass whole, and a minus sign
        // comes on top of the width, so -42 with four digits gives five characters.
        QTest::newRow("five digits are not cut") << 12345 << 4 << u"12345"_s;
        QTest::newRow("negative") << -42 << 4 << u"-0042"_s;
        QTest::newRow("largest") << 2147483647 << 4 << u"2147483647"_s;
        // Written as a subtraction because 2147483648 does not fit an int literal. This value has
        // no positive counterpart in int, so code that negates it before formatting would
        // overflow.
        QTest::newRow("smallest") << int(-2147483647 - 1) << 4 << u"-2147483648"_s;
    }

    void formatZeroPadded()
    {
        QFETCH(int, value);
        QFETCH(int, digits);
        QFETCH(QString, expected);
        QCOMPARE(uMainServices::FormatZeroPadded(value, digits), expected);
    }

    void splitOperatorAnswer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        // The answer splits at its first slash, so a password may contain slashes but a name may
        // not. With no slash at all the whole text is the password and the name stays empty.
        QTest::newRow("name and password") << u"Nom Prenom/a/b"_s << u"Nom Prenom"_s << u"a/b"_s;
        QTest::newRow("no slash") << u"secret"_s << QString() << u"secret"_s;
        QTest::newRow("cancelled") << QString() << QString() << QString();
        QTest::newRow("slash first") << u"/pw"_s << QString() << u"pw"_s;
        QTest::newRow("slash last") << u"Nom/"_s << u"Nom"_s << QString();
    }

    void splitOperatorAnswer()
    {
        QFETCH(QString, answer);
        QFETCH(QString, name);
        QFETCH(QString, password);
        const uMainServices::TOperatorAnswer split = uMainServices::SplitOperatorAnswer(answer);
        QCOMPARE(split.Name, name);
        QCOMPARE(split.Password, password);
    }
};

// Starts the tests with a core application, without a display, which suffices because no widget is
// created. The moc file included after it holds the meta-object code for the class declared in
// this source file.
QTEST_GUILESS_MAIN(TestWicketeerLogic)
#include "tst_WicketeerLogic.moc"
