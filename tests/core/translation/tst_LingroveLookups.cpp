// The lookups of the translation component: component keys and text ids over present,
// blank and absent keys, marked designed texts, custom labels and the formatted lookup.
#include "TLanguageFixtures.h"

#include "core/translation/uLingroveManager.h"
#include "platform/memtable/EDatabaseError.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace LanguageFixtures;

// Each lookup result is compared as an exact string, since the manager shows a failed lookup by a
// leading marker instead of an error. An absent key gives U+00A4, a blank text gives a tilde, and
// a stored text that asks for the designed one gives U+237B. Load must run before a test reads the
// table; a test that leaves it out works on a manager with no open table.
class TestLingroveLookups : public QObject
{
    Q_OBJECT

private:
    // Qt Test runs init and cleanup around each data row, so custom labels and the loaded table of
    // one row do not reach the next.
    std::unique_ptr<TLingroveManager> FManager;

    // A component switched on with one table: a text, a blank one, one of blanks, one
    // asking for the designed text, and texts with a title and numbered values.
    void Load(const TRows &aExtraRows = {})
    {
        // In the designed row the stored text is the marker followed by "keep"; lookups return the
        // caller's designed text behind the marker and drop "keep". Row 1003 runs up to |11 so
        // that |10 and |11 can be told apart from |1 followed by a digit.
        TRows rows = {{u"frm.lbl.Text"_s, u"Full"_s},
                      {u"frm.blank.Text"_s, QString()},
                      {u"frm.spaces.Text"_s, u"   "_s},
                      {u"frm.designed.Text"_s, u"\u237Bkeep"_s},
                      {u"1001"_s, u"|t: |1 and |2"_s},
                      {u"1002"_s, u"|10/|1/|T"_s},
                      {u"1003"_s, u"|1|2|3|4|5|6|7|8|9|10|11"_s}};
        rows.append(aExtraRows);
        // The table and the default code are in place before the switch-on, because
        // SetActive(true) chooses and loads the language at once.
        FManager->ReadResourcesBin(TStoredLanguages::Write({Stored(u"EN"_s, rows, true)}));
        FManager->SetDefaultLangCode(u"EN"_s);
        FManager->SetActive(true);
        QVERIFY(FManager->Active());
    }

private slots:
    void init() { FManager = std::make_unique<TLingroveManager>(); }
    void cleanup() { FManager.reset(); }

    void lookups_data()
    {
        QTest::addColumn<bool>("component");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("designed");
        QTest::addColumn<QString>("expected");
        const QString missing = u"\u00A4"_s;
        const QString designedMark = u"\u237B"_s;
        QTest::newRow("comp present") << true << u"frm.lbl.Text"_s << u"Conçu"_s << u"Full"_s;
        QTest::newRow("comp blank") << true << u"frm.blank.Text"_s << u"Conçu"_s << u"~Conçu"_s;
        QTest::newRow("comp only blanks") << true << u"frm.spaces.Text"_s << u"Conçu"_s << u"~Conçu"_s;
        QTest::newRow("comp absent") << true << u"frm.none.Text"_s << u"Conçu"_s << missing + u"Conçu"_s;
        QTest::newRow("comp asks designed")
            << true << u"frm.designed.Text"_s << u"Conçu"_s << designedMark + u"Conçu"_s;
        // Keys of the table are matched with their case, unlike the keys of custom labels further
        // down.
        QTest::newRow("comp key with other case")
            << true << u"FRM.LBL.TEXT"_s << u"Conçu"_s << missing + u"Conçu"_s;
        QTest::newRow("comp tilde designed") << true << u"frm.lbl.Text"_s << u"~Conçu"_s << u"Full"_s;
        // The marker left by an earlier failed lookup is taken off before the new one is put on;
        // otherwise translating the same control twice would give two markers.
        QTest::newRow("comp marked absent again")
            << true << u"frm.none.Text"_s << missing + u"Conçu"_s << missing + u"Conçu"_s;
        // Three different leading markers are all dropped, and the one for the absent key takes
        // their place.
        QTest::newRow("comp three markers")
            << true << u"frm.none.Text"_s << u"~"_s + missing + designedMark + u"Conçu"_s
            << missing + u"Conçu"_s;
        QTest::newRow("comp lone marker") << true << u"frm.none.Text"_s << missing << missing;
        QTest::newRow("lang present") << false << u"frm.lbl.Text"_s << u"Conçu"_s << u"Full"_s;
        // GetLang puts the key and a colon between marker and designed text, where GetCompLang
        // puts the marker alone.
        QTest::newRow("lang blank") << false << u"frm.blank.Text"_s << u"Conçu"_s
                                    << u"~frm.blank.Text:Conçu"_s;
        QTest::newRow("lang absent") << false << u"9999"_s << u"Conçu"_s << missing + u"9999:Conçu"_s;
        QTest::newRow("lang asks designed")
            << false << u"frm.designed.Text"_s << u"Conçu"_s << designedMark + u"frm.designed.Text:Conçu"_s;
        // The designed text is itself the result of an earlier failure. Marker, key and colon are
        // removed first, so the result equals the input and does not grow to "9999:" twice.
        QTest::newRow("lang earlier failure cleaned")
            << false << u"9999"_s << missing + u"9999:Conçu"_s << missing + u"9999:Conçu"_s;
        QTest::newRow("lang blank marker cleaned")
            << false << u"frm.lbl.Text"_s << u"~frm.lbl.Text:x"_s << u"Full"_s;
        // Without a colon the text is not taken for an earlier failure, so its tilde stays;
        // GetCompLang would have dropped it.
        QTest::newRow("lang marker without colon") << false << u"9999"_s << u"~x"_s << missing + u"9999:~x"_s;
        QTest::newRow("lang lone marker") << false << u"9999"_s << missing << missing + u"9999:"_s + missing;
    }

    void lookups()
    {
        QFETCH(bool, component);
        QFETCH(QString, key);
        QFETCH(QString, designed);
        QFETCH(QString, expected);
        Load();
        // The last argument is false, so custom labels are not consulted and the table alone
        // answers.
        const QString result =
            component ? FManager->GetCompLang(key, designed, false) : FManager->GetLang(key, designed, false);
        QCOMPARE(result, expected);
    }

    void shortFormHasNoDesignedText()
    {
        Load();
        // Without a designed text nothing follows the colon.
        QCOMPARE(FManager->GetLang(u"9999"_s, false), u"\u00A49999:"_s);
        FManager->AddCustomLabel(u"9999"_s, u"Label"_s);
        // With true the label answers, even for an id that the table does not hold.
        QCOMPARE(FManager->GetLang(u"9999"_s, true), u"Label"_s);
    }

    void customLabels()
    {
        Load();
        FManager->AddCustomLabel(u"frm.lbl.Text"_s, u"First"_s);
        // This key differs from the first only in case, yet it is added as an entry of its own,
        // which gives three labels. Lookups ignore the case of label keys and return the earliest
        // match, "First".
        FManager->AddCustomLabel(u"FRM.LBL.TEXT"_s, u"Second"_s);
        FManager->AddCustomLabel(u"frm.none.Text"_s, u"\u237Bmark"_s);
        QCOMPARE(FManager->CustomLabels().size(), 3);
        QCOMPARE(FManager->GetCompLang(u"frm.lbl.Text"_s, u"x"_s, true), u"First"_s);
        QCOMPARE(FManager->GetCompLang(u"frm.lbl.Text"_s, u"x"_s, false), u"Full"_s);
        // A label that begins with the marker works like such a text in the table: the designed
        // "x" comes back marked and "mark" is dropped.
        QCOMPARE(FManager->GetCompLang(u"frm.none.Text"_s, u"x"_s, true), u"\u237Bx"_s);
        // No label for the key: the table answers.
        QCOMPARE(FManager->GetCompLang(u"frm.blank.Text"_s, u"x"_s, true), u"~x"_s);

        // The deletion ignores case too and removes one entry, the first match. The label under
        // the capital key then answers with "Second".
        FManager->DeleteCustomLabel(u"frm.LBL.text"_s);
        QCOMPARE(FManager->GetCompLang(u"frm.lbl.Text"_s, u"x"_s, true), u"Second"_s);
        // Deleting a key without a label changes nothing, so two of the three labels remain.
        FManager->DeleteCustomLabel(u"absent"_s);
        QCOMPARE(FManager->CustomLabels().size(), 2);
        FManager->ClearCustomLabels();
        QVERIFY(FManager->CustomLabels().isEmpty());
    }

    void closedTableRaisesUnlessALabelAnswers()
    {
        // Load is not called here, so no table is open and a lookup that reaches it throws. A
        // matching label answers before the table is touched.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, FManager->GetCompLang(u"frm.lbl.Text"_s, u"x"_s, false));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, FManager->GetLang(u"1001"_s, false));
        FManager->AddCustomLabel(u"frm.lbl.Text"_s, u"Label"_s);
        QCOMPARE(FManager->GetCompLang(u"frm.lbl.Text"_s, u"x"_s, true), u"Label"_s);
        QString buffer = u"unchanged"_s;
        // ResolveLang reports the closed table by returning -1 instead of throwing, and leaves the
        // caller's buffer as it was.
        QCOMPARE(FManager->ResolveLang(u"1001"_s, QString(), u"T"_s, u"A*;;*"_s, buffer, false), -1);
        QCOMPARE(buffer, u"unchanged"_s);
    }

    void resolveLang_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("macros");
        QTest::addColumn<QString>("expected");
        QTest::newRow("title and two values") << u"1001"_s << u"A*;;*B*;;*"_s << u"Door: A and B"_s;
        // A value counts only when the delimiter *;;* closes it, so B is ignored and |2 stays in
        // the text.
        QTest::newRow("last value without delimiter") << u"1001"_s << u"A*;;*B"_s << u"Door: A and |2"_s;
        QTest::newRow("blank macros") << u"1001"_s << u"  "_s << u"Door: |1 and |2"_s;
        // With one value there is no tenth to insert, so |10 is read as |1 followed by a zero and
        // becomes "A0". The capital |T stays, as the title replaces only |t.
        QTest::newRow("fewer than ten values") << u"1002"_s << u"A*;;*"_s << u"A0/A/|T"_s;
        // Here |10 and |11 have values of their own and give "j" and "k"; replacing |1 first would
        // give "a0" and "aa".
        QTest::newRow("eleven values")
            << u"1003"_s << u"a*;;*b*;;*c*;;*d*;;*e*;;*f*;;*g*;;*h*;;*i*;;*j*;;*k*;;*"_s << u"abcdefghijk"_s;
        QTest::newRow("absent id") << u"9999"_s << QString() << u"\u00A49999:"_s;
    }

    void resolveLang()
    {
        QFETCH(QString, id);
        QFETCH(QString, macros);
        QFETCH(QString, expected);
        Load();
        QString buffer;
        // An absent id still counts as success: the result is 0 and the marked id is in the
        // buffer. The second argument does not show up in any expected text.
        QCOMPARE(FManager->ResolveLang(id, u"ignored"_s, u"Door"_s, macros, buffer, false), 0);
        QCOMPARE(buffer, expected);
    }
};

QTEST_GUILESS_MAIN(TestLingroveLookups)
#include "tst_LingroveLookups.moc"
