/*
 * Checks Base64 text that is cut into lines of 76 characters with CR LF between them. The encoding
 * cases compare the joined lines with Qt's own unbroken Base64 and then decode the text, so one
 * value tests both directions. The decoding cases accept CR LF between lines but expect
 * EConvertError for other foreign characters and for misplaced padding.
 */
#include "platform/Exception.h"
#include "platform/crypto/TBase64.h"

#include <QTest>

class TestTBase64 : public QObject
{
    Q_OBJECT

private:
    static QByteArray Bytes(int aCount)
    {
        // The low byte of i * 7 + 3 is kept, so i = 36 gives 255 and i = 37 gives 262, kept as 6.
        // No value repeats within 256 bytes, so a lost or swapped piece shows.
        QByteArray bytes;
        for (int i = 0; i < aCount; ++i)
            bytes.append(char(i * 7 + 3));
        return bytes;
    }

private slots:
    void encodeBreaksLinesAt76_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QList<int>>("lineLengths");
        // Splitting an empty string gives one empty part, hence a single length of 0 and not an
        // empty list.
        QTest::newRow("none") << 0 << QList<int>{0};
        QTest::newRow("one byte") << 1 << QList<int>{4};
        QTest::newRow("one full line") << 57 << QList<int>{76};
        // 57 bytes make 19 groups of three, or 76 characters. The 58th byte needs a padded group
        // of four on a second line.
        QTest::newRow("one byte past a line") << 58 << QList<int>{76, 4};
        QTest::newRow("two full lines") << 114 << QList<int>{76, 76};
        QTest::newRow("two lines and a half") << 150 << QList<int>{76, 76, 48};
    }

    void encodeBreaksLinesAt76()
    {
        QFETCH(int, size);
        QFETCH(QList<int>, lineLengths);
        const QByteArray bytes = Bytes(size);
        const QString text = TBase64::Encode(bytes);
        QVERIFY(!text.endsWith(QLatin1Char('\n')));
        // Two breaks in a row would contain LF then CR, so this finds blank lines.
        QVERIFY(!text.contains(QLatin1String("\n\r")));
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        QList<int> lengths;
        for (const QString &line : lines) {
            QVERIFY(!line.contains(QLatin1Char('\r')) && !line.contains(QLatin1Char('\n')));
            lengths.append(int(line.size()));
        }
        QCOMPARE(lengths, lineLengths);
        QCOMPARE(lines.join(QString()), QString::fromLatin1(bytes.toBase64()));
        QCOMPARE(TBase64::Decode(text), bytes);
    }

    void knownText()
    {
        QCOMPARE(TBase64::Encode("Gala"), QStringLiteral("R2FsYQ=="));
        QCOMPARE(TBase64::Decode(QStringLiteral("R2Fs\r\nYQ==")), QByteArray("Gala"));
    }

    void decodeRejectsWhatIsNotBase64_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("space") << QStringLiteral("R2Fs YQ==");
        QTest::newRow("symbol") << QStringLiteral("R2F$YQ==");
        QTest::newRow("beyond ASCII") << QStringLiteral("R2FsYé==");
        // The length is a multiple of four and the text ends in padding, but padding before the
        // last group must be refused too.
        QTest::newRow("padding inside") << QStringLiteral("R2==YQ==");
    }

    void decodeRejectsWhatIsNotBase64()
    {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(EConvertError, TBase64::Decode(text));
    }
};

QTEST_GUILESS_MAIN(TestTBase64)
#include "tst_TBase64.moc"
