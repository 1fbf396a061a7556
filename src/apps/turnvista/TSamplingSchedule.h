#pragma once

#include <QString>
#include <QTime>
#include <functional>

class EAnswerLost;

// The states of the statistics window between a start and a stop time of day.
enum class TSamplingState
{
    Paused,        // created, not shown yet
    Waiting,       // the control timer waits for the start time
    Sampling,      // a sample at every interval
    StoppedByTime, // a sample found the stop time passed; the user still has to press stop
    StoppedByHand
};

// What the window shows and runs in its current state.
struct TSamplingControls
{
    QString StatusText;
    bool ControlTimerOn = false;
    bool SnapshotTimerOn = false;
    bool WaitModeEnabled = true;
    bool StartEnabled = true;
    bool StopEnabled = false;
    bool SettingsEnabled = true;
    // The status tells a failed sample (shown in red).
    bool SampleFailed = false;

    bool operator==(const TSamplingControls &) const = default;
};

// One sample being taken: its time of day, taken once for its text and for the stop test,
// the stop time read when the sample began, and the numbers sent to the server.
struct TSample
{
    QTime Time;
    QString TimeFrame;
    QTime StopTime;
    int Total = 0;
    int Increment = 0;
};

// The decisions of the statistics window, without widgets: the state table, when the
// control tick starts the sampling, when a sample stops it, and the increments measured
// from the previous sample of this process. The time of day comes from a clock that tests
// can set. Server requests block inside a local event loop in which the timers still fire:
// a tick that arrives while one runs is not taken (see TRequestScope).
class TSamplingSchedule
{
public:
    using TClock = std::function<QTime()>;

    static constexpr int ControlInterval = 10000; // ms
    static constexpr int MillisecondsPerMinute = 60000;

    // Marks a server request as running for as long as it lives.
    class TRequestScope
    {
    public:
        explicit TRequestScope(TSamplingSchedule &aSchedule);
        ~TRequestScope();
        TRequestScope(const TRequestScope &) = delete;
        TRequestScope &operator=(const TRequestScope &) = delete;

    private:
        TSamplingSchedule &FSchedule;
    };

    // Without a clock: the computer's time of day.
    explicit TSamplingSchedule(TClock aClock = {});

    void SetClock(TClock aClock);
    QTime Now() const;

    TSamplingState State() const { return FState; }
    TSamplingControls Controls() const;
    // The interval of the snapshot timer, taken when wait mode or a manual start begins.
    int SnapshotInterval() const { return FSnapshotInterval; }
    // The total of the previous sample: until this process takes one, the total of the
    // last sample stored for the fund raising (0 when there is none), so that a restart
    // does not count the whole attendance again; then every sample's total. Neither a
    // stop, a new start nor a statistics reset puts it back to 0.
    int PreviousTotal() const { return FPreviousTotal; }
    bool HasSampled() const { return FHasSampled; }
    // The total of the last sample stored for the fund raising, read at each reload; it
    // counts only until this process takes a sample.
    void TakeStoredTotal(int aTotal);

    bool RequestRunning() const { return FRequests > 0; }
    // A timer tick is taken only in its state and while no request runs.
    bool AcceptsControlTick() const;
    bool AcceptsSnapshotTick() const;

    // "En mode attente" (also at the end of the first show).
    void EnterWaitMode(double aMinutes, const QString &aStartText);
    // The control tick while waiting: true when the start time of day is strictly earlier
    // than now, the sampling begins and a sample is to be taken at once. An invalid start
    // text raises EConvertError and the window keeps waiting.
    bool ControlTick(const QString &aStartText);
    // "Démarage manuel": sampling at once; the first sample follows.
    void ManualStart(double aMinutes);
    // "Arrèter", from any state.
    void ManualStop();

    // The start of a sample: reads the stop time (an invalid one raises EConvertError and
    // no sample is taken) and the time of day.
    TSample BeginSample(const QString &aStopText) const;
    // The sample's total: its increment is measured from the previous sample's total.
    void RecordTotal(TSample &aSample, int aTotal);
    // After the sample was stored: a stop time strictly earlier than the sample's time of
    // day stops the sampling (true). The buttons and settings stay as they were.
    bool EndSample(const TSample &aSample, const QString &aStopText);

    // A sample that did not reach the server, or whose reload failed after it was stored:
    // the status tells when and why until the next stored sample or the next change of
    // state; the sampling goes on and the next tick tries again.
    void SampleFailed(const TSample &aSample, const QString &aReason);
    // The sample's send lost its answer: the server may hold it. It waits in the samples' log,
    // and the next send looks for it on the server first.
    void SampleUnconfirmed(const TSample &aSample, const EAnswerLost &aLost);
    void ReloadFailed(const TSample &aSample, const QString &aReason);
    // The sample is stored; an earlier one that went with it was refused for good (aReason).
    void EarlierRefused(const TSample &aSample, const QString &aReason);
    void SampleStored();

private:
    static int IntervalOf(double aMinutes);

    TClock FClock;
    TSamplingState FState = TSamplingState::Paused;
    QString FStatusText;
    QString FFailureText;
    int FSnapshotInterval = 0;
    int FPreviousTotal = 0;
    bool FHasSampled = false;
    int FRequests = 0;
};
