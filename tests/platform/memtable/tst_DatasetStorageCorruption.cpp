#include <QTest>

class tst_DatasetStorageCorruption : public QObject
{
    Q_OBJECT
};

QTEST_GUILESS_MAIN(tst_DatasetStorageCorruption)
#include "tst_DatasetStorageCorruption.moc"
