/*
 * Checks an MD5 digest taken over text reduced to seven-bit bytes. UTF-16 code units up to 127
 * keep their value and higher ones become a question mark, one byte for each unit. The reduction
 * is checked by itself and through the digest, which is 32 lower-case hexadecimal digits.
 */
#include "platform/crypto/TTextDigest.h"

#include <QTest>

class TestTTextDigest : public QObject
{
    Q_OBJECT

private slots:
    void md5_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("digest");
        QTest::newRow("empty") << QString() << QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");
        // This digest equals that of the next row, because the accented letter is reduced to "?"
        // before hashing. Hashing UTF-8 or Latin-1 bytes would give another result.
        QTest::newRow("accent") << QStringLiteral("é") << QStringLiteral("d1457b72c3fb323a2671125aef3eab5d");
        QTest::newRow("question mark")
            << QStringLiteral("?") << QStringLiteral("d1457b72c3fb323a2671125aef3eab5d");
        QTest::newRow("plain") << QStringLiteral("secret")
                               << QStringLiteral("5ebe2294ecd0e0f08eab7690d2a6ee69");
    }

    void md5()
    {
        QFETCH(QString, text);
        QFETCH(QString, digest);
        QCOMPARE(TTextDigest::MD5Hex(text), digest);
    }

    void eachCodeUnitIsOneByte_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ASCII") << QStringLiteral("Abc 1/2") << QByteArray("Abc 1/2");
        // 127 is the highest code unit that is kept.
        QTest::newRow("DEL stays") << QString(QChar(127)) << QByteArray("\x7f");
        QTest::newRow("Latin-1") << QStringLiteral("Père Noël") << QByteArray("P?re No?l");
        // One character beyond U+FFFF takes two UTF-16 code units, so it gives two question marks,
        // not one.
        QTest::newRow("surrogate pair") << QStringLiteral("a\U0001F600b") << QByteArray("a??b");
    }

    void eachCodeUnitIsOneByte()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(TTextDigest::SevenBitBytes(text), bytes);
    }

    void digestIsAlwaysLowerCaseHex()
    {
        const QString digest = TTextDigest::MD5Hex(QStringLiteral("Mot-De-Passe"));
        QCOMPARE(digest.size(), 32);
        QCOMPARE(digest, digest.toLower());
    }
};

QTEST_GUILESS_MAIN(TestTTextDigest)
#include "tst_TTextDigest.moc"
