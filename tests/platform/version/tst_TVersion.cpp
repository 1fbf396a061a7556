/*
 * Checks that a version of four numbers is shown as three, with the third left out, and that the
 * program's own version text is built the same way from the constants of the build.
 */
#include "platform/version/TVersion.h"

#include "BrenmoorVersion.h"

#include <QTest>

class TestTVersion : public QObject
{
    Q_OBJECT

private slots:
    void format_data()
    {
        QTest::addColumn<QList<int>>("parts");
        QTest::addColumn<QString>("text");
        QTest::newRow("release") << QList<int>{3, 0, 0, 131} << QStringLiteral("3.0.131");
        // Four different numbers show which one goes: in the other rows the third part equals its
        // neighbour.
        QTest::newRow("third part dropped") << QList<int>{2, 7, 9, 4} << QStringLiteral("2.7.4");
        QTest::newRow("zeros") << QList<int>{0, 0, 0, 0} << QStringLiteral("0.0.0");
    }

    void format()
    {
        QFETCH(QList<int>, parts);
        QFETCH(QString, text);
        QCOMPARE(TVersion::Format(parts.at(0), parts.at(1), parts.at(2), parts.at(3)), text);
    }

    void textIsTheBuildVersion()
    {
        QCOMPARE(TVersion::Text(), QStringLiteral("%1.%2.%3")
                                       .arg(BRENMOOR_VERSION_MAJOR)
                                       .arg(BRENMOOR_VERSION_MINOR)
                                       .arg(BRENMOOR_VERSION_TWEAK));
    }
};

// No widgets are used, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestTVersion)
#include "tst_TVersion.moc"
