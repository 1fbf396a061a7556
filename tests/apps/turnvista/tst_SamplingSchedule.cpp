// The statistics window's decisions without the window: the state table, the control tick,
// the stop by time, the increments and the fixed time patterns.
#include "apps/turnvista/TSamplingSchedule.h"
#include "apps/turnvista/TTimeOfDay.h"
#include "platform/Exception.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Drives a TSamplingSchedule through its public calls and checks the state, the timer flags and
// the texts it hands back for the window. Time comes from a lambda over FNow, so a test moves the
// clock by assigning FNow before the next call. A sample passes through BeginSample, RecordTotal
// and EndSample in that order, and failures and reloads are reported by separate calls. Each _data
// function fills the rows for the test of the same name, and init gives every row a fresh
// schedule.
Q_DECLARE_METATYPE(TSamplingControls)
Q_DECLARE_METATYPE(TSamplingState)

namespace {

// Expected controls for waiting, sampling and stopped by time: Stop is the sole enabled button and
// the settings are locked. The braces fill the fields by position, so a reordered struct would
// silently change the meaning. SampleFailed is left at its default.
TSamplingControls Running(const QString &aStatus, bool bControl, bool bSnapshot)
{
    return {aStatus, bControl, bSnapshot, false, false, true, false};
}

// Expected controls for the pause and for a manual stop: both timers off, everything enabled
// except Stop.
TSamplingControls Idle(const QString &aStatus)
{
    return {aStatus, false, false, true, true, false, true};
}

} // namespace

namespace QTest {
// QCOMPARE calls this to print both sides of a failed comparison and frees the result with
// delete[], so the text must come from qstrdup. The copy is made before the temporary byte array
// dies at the end of the statement.
template <> char *toString(const TSamplingControls &aControls)
{
    return qstrdup(
        QStringLiteral("{%1, control %2, snapshot %3, wait %4, start %5, stop %6, settings %7, failed %8}")
            .arg(aControls.StatusText)
            .arg(aControls.ControlTimerOn)
            .arg(aControls.SnapshotTimerOn)
            .arg(aControls.WaitModeEnabled)
            .arg(aControls.StartEnabled)
            .arg(aControls.StopEnabled)
            .arg(aControls.SettingsEnabled)
            .arg(aControls.SampleFailed)
            .toUtf8()
            .constData());
}
} // namespace QTest

class TestSamplingSchedule : public QObject
{
    Q_OBJECT

private:
    QTime FNow;
    // The lambda reads FNow at each call, so later assignments to FNow reach a schedule that is
    // already built.
    TSamplingSchedule FSchedule{[this] { return FNow; }};

    // One whole sample at the clock's time, with the given total.
    bool Sample(int aTotal, const QString &aStop = u"20:00"_s)
    {
        // The same stop text goes to both ends: BeginSample rejects an unreadable one before any
        // total is recorded, and EndSample compares against it. The result is true when this
        // sample ended the sampling.
        TSample sample = FSchedule.BeginSample(aStop);
        FSchedule.RecordTotal(sample, aTotal);
        return FSchedule.EndSample(sample, aStop);
    }

private slots:
    void init()
    {
        // One test object serves all the functions and rows, so without this assignment a previous
        // total or state would leak into the next case.
        FSchedule = TSamplingSchedule([this] { return FNow; });
        FNow = QTime(16, 0);
    }

    void parsesFixedPatterns_data();
    void parsesFixedPatterns();
    void refusesOtherTexts_data();
    void refusesOtherTexts();
    void formatsHoursAndMinutes();
    void stateTable_data();
    void stateTable();
    void intervalIsTakenWhenWaitingOrStartingBegins_data();
    void intervalIsTakenWhenWaitingOrStartingBegins();
    void controlTickStartsStrictlyAfterTheStartTime_data();
    void controlTickStartsStrictlyAfterTheStartTime();
    void invalidStartTimeKeepsWaiting();
    void sampleStopsStrictlyAfterTheStopTime_data();
    void sampleStopsStrictlyAfterTheStopTime();
    void invalidStopTimeTakesNoSample();
    void stopTimeBeforeTheStartStopsAfterTheFirstSample();
    void incrementsCarryAcrossStopsAndStarts();
    void storedTotalCountsUntilTheFirstSample();
    void failedSampleShowsUntilTheNextStoredOne();
    void ticksWaitWhileARequestRuns();
    void defaultClockIsTheComputersTime();
};

void TestSamplingSchedule::parsesFixedPatterns_data()
{
    // Accepted are one or two hour digits, exactly two minute digits and optional seconds; a
    // missing seconds part counts as zero.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QTime>("time");
    QTest::newRow("HH:mm") << u"17:00"_s << QTime(17, 0);
    QTest::newRow("H:mm") << u"7:05"_s << QTime(7, 5);
    QTest::newRow("leading zero") << u"07:05"_s << QTime(7, 5);
    QTest::newRow("H:mm:ss") << u"17:00:30"_s << QTime(17, 0, 30);
    QTest::newRow("midnight") << u"0:00"_s << QTime(0, 0);
    QTest::newRow("last minute") << u"23:59:59"_s << QTime(23, 59, 59);
}

void TestSamplingSchedule::parsesFixedPatterns()
{
    QFETCH(QString, text);
    QFETCH(QTime, time);
    QCOMPARE(TTimeOfDay::Parse(text), time);
}

void TestSamplingSchedule::refusesOtherTexts_data()
{
    QTest::addColumn<QString>("text");
    // These rows must throw rather than give an invalid QTime. They cover wrong shapes as well as
    // right shapes out of range, such as 24:00 and 17:60.
    QTest::newRow("empty") << QString();
    QTest::newRow("french locale form") << u"17 h 30"_s;
    QTest::newRow("h separator") << u"17h30"_s;
    QTest::newRow("no colon") << u"1700"_s;
    QTest::newRow("colon alone") << u":"_s;
    // The hour may have one digit but the minutes may not: 7:05 parses, 17:5 does not.
    QTest::newRow("one minute digit") << u"17:5"_s;
    QTest::newRow("hour 24") << u"24:00"_s;
    QTest::newRow("minute 60") << u"17:60"_s;
    QTest::newRow("three parts and more") << u"17:00:00:00"_s;
    QTest::newRow("three hour digits") << u"117:00"_s;
}

void TestSamplingSchedule::refusesOtherTexts()
{
    QFETCH(QString, text);
    QVERIFY_THROWS_EXCEPTION(EConvertError, TTimeOfDay::Parse(text));
    // The macro above swallows the exception, so the text is parsed a second time to read the
    // message. It must quote the refused text, which is what the user gets to see.
    try {
        TTimeOfDay::Parse(text);
    } catch (const EConvertError &error) {
        QVERIFY(error.Message().contains(u"'"_s + text + u"'"_s));
    }
}

void TestSamplingSchedule::formatsHoursAndMinutes()
{
    // Seconds are cut, not rounded: 07:05:59.999 gives 07:05 and not 07:06. The hour is padded to
    // two digits.
    QCOMPARE(TTimeOfDay::Format(QTime(7, 5, 59, 999)), u"07:05"_s);
    QCOMPARE(TTimeOfDay::Format(QTime(20, 0)), u"20:00"_s);
}

void TestSamplingSchedule::stateTable_data()
{
    // Each action: w (wait mode), s (manual start), x (manual stop), t (control tick after the
    // start time), p (a sample after the stop time).
    QTest::addColumn<QString>("actions");
    QTest::addColumn<TSamplingState>("state");
    QTest::addColumn<TSamplingControls>("controls");
    const QString waiting = u"Status: En attente (17:00)"_s;
    // No action at all, so this row checks the state a new schedule starts in.
    QTest::newRow("paused") << QString() << TSamplingState::Paused << Idle(u"Status: en pause"_s);
    QTest::newRow("waiting") << u"w"_s << TSamplingState::Waiting << Running(waiting, true, false);
    // The control tick swaps the two timers but keeps the waiting text, so the status still reads
    // "En attente (17:00)" while samples are taken.
    QTest::newRow("sampling after the start time")
        << u"wt"_s << TSamplingState::Sampling << Running(waiting, false, true);
    QTest::newRow("sampling by hand")
        << u"s"_s << TSamplingState::Sampling << Running(u"Status: Démarré manuellement"_s, false, true);
    // A stop by time turns both timers off yet leaves Stop as the one enabled button: the user has
    // to press it before changing settings or starting again.
    QTest::newRow("stopped by time") << u"wtp"_s << TSamplingState::StoppedByTime
                                     << Running(u"Status: Arrêté (20:00)"_s, false, false);
    QTest::newRow("stopped by time after a manual start")
        << u"sp"_s << TSamplingState::StoppedByTime << Running(u"Status: Arrêté (20:00)"_s, false, false);
    QTest::newRow("stopped by hand while waiting")
        << u"wx"_s << TSamplingState::StoppedByHand << Idle(u"Status: Arrêté manuellement"_s);
    QTest::newRow("stopped by hand while sampling")
        << u"wtx"_s << TSamplingState::StoppedByHand << Idle(u"Status: Arrêté manuellement"_s);
    // This is the way out of the stop by time: the manual stop replaces its text and unlocks the
    // rest.
    QTest::newRow("stopped by hand after the stop by time")
        << u"spx"_s << TSamplingState::StoppedByHand << Idle(u"Status: Arrêté manuellement"_s);
    QTest::newRow("waiting again") << u"sxw"_s << TSamplingState::Waiting << Running(waiting, true, false);
    QTest::newRow("started again") << u"wxs"_s << TSamplingState::Sampling
                                   << Running(u"Status: Démarré manuellement"_s, false, true);
}

void TestSamplingSchedule::stateTable()
{
    QFETCH(QString, actions);
    QFETCH(TSamplingState, state);
    QFETCH(TSamplingControls, controls);
    // The letters run in order on one schedule, so "wtp" waits, starts at 17:30 and is stopped by
    // the sample at 20:30.
    for (const QChar action : actions) {
        switch (action.unicode()) {
        case 'w':
            FSchedule.EnterWaitMode(10, u"17:00"_s);
            break;
        case 's':
            FSchedule.ManualStart(10);
            break;
        case 'x':
            FSchedule.ManualStop();
            break;
        case 't':
            // Past the 17:00 start, so the tick must report that sampling begins; the same tick at
            // 17:00 sharp would not.
            FNow = QTime(17, 30);
            QVERIFY(FSchedule.ControlTick(u"17:00"_s));
            break;
        case 'p':
            // Past the 20:00 stop that Sample uses by default, so EndSample must return true.
            FNow = QTime(20, 30);
            QVERIFY(Sample(5));
            break;
        }
    }
    QCOMPARE(FSchedule.State(), state);
    QCOMPARE(FSchedule.Controls(), controls);
}

void TestSamplingSchedule::intervalIsTakenWhenWaitingOrStartingBegins_data()
{
    QTest::addColumn<double>("minutes");
    QTest::addColumn<int>("interval");
    QTest::newRow("1") << 1.0 << 60000;
    QTest::newRow("10") << 10.0 << 600000;
    QTest::newRow("30") << 30.0 << 1800000;
    // This is 2.5 ms written in minutes. Rounding gives 3 where truncation would give 2.
    QTest::newRow("rounded") << 2.5 / 60000 << 3;
}

void TestSamplingSchedule::intervalIsTakenWhenWaitingOrStartingBegins()
{
    QFETCH(double, minutes);
    QFETCH(int, interval);
    FSchedule.EnterWaitMode(minutes, u"17:00"_s);
    QCOMPARE(FSchedule.SnapshotInterval(), interval);
    FSchedule.ManualStop();
    // One minute more than before, so the expected interval grows by 60000. A schedule that kept
    // the interval from the wait would fail here.
    FSchedule.ManualStart(minutes + 1);
    QCOMPARE(FSchedule.SnapshotInterval(), interval + 60000);
}

void TestSamplingSchedule::controlTickStartsStrictlyAfterTheStartTime_data()
{
    QTest::addColumn<QTime>("now");
    QTest::addColumn<bool>("starts");
    QTest::newRow("before") << QTime(16, 59, 59) << false;
    // The start time itself still waits. With the next row this fixes the comparison to the
    // millisecond: 17:00:00.000 is no start, 17:00:00.001 is one.
    QTest::newRow("at the exact instant") << QTime(17, 0) << false;
    QTest::newRow("one millisecond after") << QTime(17, 0, 0, 1) << true;
    QTest::newRow("long after") << QTime(23, 0) << true;
}

void TestSamplingSchedule::controlTickStartsStrictlyAfterTheStartTime()
{
    QFETCH(QTime, now);
    QFETCH(bool, starts);
    FSchedule.EnterWaitMode(10, u"17:00"_s);
    FNow = now;
    QCOMPARE(FSchedule.ControlTick(u"17:00"_s), starts);
    QCOMPARE(FSchedule.State(), starts ? TSamplingState::Sampling : TSamplingState::Waiting);
}

void TestSamplingSchedule::invalidStartTimeKeepsWaiting()
{
    // Entering wait mode does not parse the start time, so the bad text is accepted here and only
    // throws at the tick.
    FSchedule.EnterWaitMode(10, u"17h"_s);
    FNow = QTime(23, 0);
    // The second round shows that the first exception left the schedule waiting with its control
    // timer on, so every tick reports the error again. The late clock rules out that it waits
    // merely because it is early.
    for (int tick = 0; tick < 2; ++tick) {
        QVERIFY_THROWS_EXCEPTION(EConvertError, FSchedule.ControlTick(u"17h"_s));
        QCOMPARE(FSchedule.State(), TSamplingState::Waiting);
        QVERIFY(FSchedule.Controls().ControlTimerOn);
    }
}

void TestSamplingSchedule::sampleStopsStrictlyAfterTheStopTime_data()
{
    QTest::addColumn<QTime>("now");
    QTest::addColumn<bool>("stops");
    QTest::newRow("before") << QTime(19, 59) << false;
    // As with the start, the limit itself does not count as passed: a sample at 20:00 goes on, one
    // at 20:00:01 is the last.
    QTest::newRow("at the exact instant") << QTime(20, 0) << false;
    QTest::newRow("one second after") << QTime(20, 0, 1) << true;
}

void TestSamplingSchedule::sampleStopsStrictlyAfterTheStopTime()
{
    QFETCH(QTime, now);
    QFETCH(bool, stops);
    FSchedule.ManualStart(10);
    FNow = now;
    QCOMPARE(Sample(1), stops);
    // The timer flag and the text must change together with the result of EndSample.
    QCOMPARE(FSchedule.Controls().SnapshotTimerOn, !stops);
    QCOMPARE(FSchedule.Controls().StatusText,
             stops ? u"Status: Arrêté (20:00)"_s : u"Status: Démarré manuellement"_s);
}

void TestSamplingSchedule::invalidStopTimeTakesNoSample()
{
    FSchedule.ManualStart(10);
    // The throw comes before a sample exists, so neither the state nor the previous total moves.
    QVERIFY_THROWS_EXCEPTION(EConvertError, FSchedule.BeginSample(u"20"_s));
    QCOMPARE(FSchedule.State(), TSamplingState::Sampling);
    QCOMPARE(FSchedule.PreviousTotal(), 0);
}

void TestSamplingSchedule::stopTimeBeforeTheStartStopsAfterTheFirstSample()
{
    // Only the time of day counts: a stop "past midnight" is already behind a 17:00 start.
    FSchedule.EnterWaitMode(10, u"17:00"_s);
    FNow = QTime(17, 0, 10);
    QVERIFY(FSchedule.ControlTick(u"17:00"_s));
    // A stop time already behind the clock does not prevent the sample from beginning; it takes
    // effect in EndSample, so one sample is always stored.
    TSample sample = FSchedule.BeginSample(u"01:00"_s);
    QCOMPARE(sample.Time, QTime(17, 0, 10));
    // TimeFrame is the sample's time cut to the minute, while Time keeps the seconds.
    QCOMPARE(sample.TimeFrame, u"17:00"_s);
    FSchedule.RecordTotal(sample, 3);
    QVERIFY(FSchedule.EndSample(sample, u"01:00"_s));
    QCOMPARE(FSchedule.Controls(), Running(u"Status: Arrêté (01:00)"_s, false, false));
}

void TestSamplingSchedule::incrementsCarryAcrossStopsAndStarts()
{
    FSchedule.ManualStart(10);
    TSample first = FSchedule.BeginSample(u"20:00"_s);
    FSchedule.RecordTotal(first, 10);
    QCOMPARE(first.Increment, 10); // the first sample of the process: its whole total
    TSample second = FSchedule.BeginSample(u"20:00"_s);
    // RecordTotal subtracts the previous total and then replaces it: 25 - 10 = 15.
    FSchedule.RecordTotal(second, 25);
    QCOMPARE(second.Total, 25);
    QCOMPARE(second.Increment, 15);

    // None of these transitions may reset the previous total, otherwise the next sample would
    // count everybody again.
    FSchedule.ManualStop();
    FSchedule.EnterWaitMode(10, u"17:00"_s);
    FSchedule.ManualStop();
    FSchedule.ManualStart(10);
    QCOMPARE(FSchedule.PreviousTotal(), 25);
    TSample third = FSchedule.BeginSample(u"20:00"_s);
    FSchedule.RecordTotal(third, 21);
    // A falling total gives a negative increment, 21 - 25 = -4, and is not clamped to zero.
    QCOMPARE(third.Increment, -4);
    QCOMPARE(FSchedule.PreviousTotal(), 21);
}

void TestSamplingSchedule::storedTotalCountsUntilTheFirstSample()
{
    FSchedule.TakeStoredTotal(40);
    // Before the first sample each stored total replaces the one before, even by a lower value, so
    // the increment below is 55 - 30 = 25.
    FSchedule.TakeStoredTotal(30); // a later reload of the stored samples
    QCOMPARE(FSchedule.PreviousTotal(), 30);
    FSchedule.ManualStart(10);
    TSample first = FSchedule.BeginSample(u"20:00"_s);
    FSchedule.RecordTotal(first, 55);
    QCOMPARE(first.Increment, 25);
    QVERIFY(FSchedule.HasSampled());
    // From then on this process's own samples count, whatever a reload finds.
    FSchedule.TakeStoredTotal(0);
    // Had the stored 0 been taken, this increment would be 60 instead of 60 - 55 = 5.
    TSample second = FSchedule.BeginSample(u"20:00"_s);
    FSchedule.RecordTotal(second, 60);
    QCOMPARE(second.Increment, 5);
}

void TestSamplingSchedule::failedSampleShowsUntilTheNextStoredOne()
{
    FSchedule.ManualStart(10);
    const TSample sample = FSchedule.BeginSample(u"20:00"_s);
    // The failure names the sample's minute and the reason, and sampling goes on: the snapshot
    // timer stays on and further ticks are accepted.
    FSchedule.SampleFailed(sample, u"serveur absent"_s);
    TSamplingControls failed =
        Running(u"Status: Échantillon de 16:00 non enregistré : serveur absent"_s, false, true);
    failed.SampleFailed = true;
    QCOMPARE(FSchedule.Controls(), failed);
    QVERIFY(FSchedule.AcceptsSnapshotTick());

    // Clears the failure flag and brings back the text from before the failure.
    FSchedule.SampleStored();
    QCOMPARE(FSchedule.Controls(), Running(u"Status: Démarré manuellement"_s, false, true));
    // The sample did reach the server here, so the text says it is stored and blames the list
    // alone.
    FSchedule.ReloadFailed(sample, u"serveur absent"_s);
    QCOMPARE(FSchedule.Controls().StatusText,
             u"Status: Échantillon de 16:00 enregistré, liste non rechargée : serveur absent"_s);
    FSchedule.ManualStop();
    QCOMPARE(FSchedule.Controls(), Idle(u"Status: Arrêté manuellement"_s));
}

void TestSamplingSchedule::ticksWaitWhileARequestRuns()
{
    FSchedule.EnterWaitMode(10, u"17:00"_s);
    // Each state takes one kind of tick: waiting takes control ticks, sampling takes snapshot
    // ticks.
    QVERIFY(FSchedule.AcceptsControlTick());
    QVERIFY(!FSchedule.AcceptsSnapshotTick());
    {
        // The scope marks a request as running for its lifetime. Two may overlap, and once both
        // are gone ticks are accepted again, with no explicit reset.
        TSamplingSchedule::TRequestScope request(FSchedule);
        TSamplingSchedule::TRequestScope nested(FSchedule);
        QVERIFY(FSchedule.RequestRunning());
        QVERIFY(!FSchedule.AcceptsControlTick());
    }
    QVERIFY(!FSchedule.RequestRunning());
    FSchedule.ManualStop();
    FSchedule.ManualStart(10);
    QVERIFY(FSchedule.AcceptsSnapshotTick());
    QVERIFY(!FSchedule.AcceptsControlTick());
    {
        TSamplingSchedule::TRequestScope request(FSchedule);
        QVERIFY(!FSchedule.AcceptsSnapshotTick());
    }
    QVERIFY(FSchedule.AcceptsSnapshotTick());
}

void TestSamplingSchedule::defaultClockIsTheComputersTime()
{
    const TSamplingSchedule schedule;
    // The schedule's reading is bracketed by two direct ones, because an exact comparison would
    // fail as time passes between the calls.
    const QTime before = QTime::currentTime();
    const QTime now = schedule.Now();
    const QTime after = QTime::currentTime();
    // Around midnight the three can wrap; the order holds otherwise.
    if (before <= after)
        QVERIFY(before <= now && now <= after);
}

// The schedule needs no widgets, so a core application is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(TestSamplingSchedule)
#include "tst_SamplingSchedule.moc"
