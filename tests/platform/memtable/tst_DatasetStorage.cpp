#include <QTest>

class tst_DatasetStorage : public QObject
{
    Q_OBJECT
};

QTEST_GUILESS_MAIN(tst_DatasetStorage)
#include "tst_DatasetStorage.moc"
