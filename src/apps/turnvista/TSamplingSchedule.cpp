/*
 * Keeps the state of a timed sampling run: waiting for a start time, sampling until a stop time,
 * or stopped. Controls translates that state into timer, button and status values for the caller
 * to apply. A sample made by BeginSample gets its total and increment from RecordTotal, and
 * EndSample then checks whether its time has passed the stop time. Failure texts are held apart
 * from the status text and cover it until they are cleared.
 */
#include "apps/turnvista/TSamplingSchedule.h"

#include "apps/turnvista/TTimeOfDay.h"
#include "platform/rest/EAnswerLost.h"

#include <cmath>

using namespace Qt::StringLiterals;

// Counts one request for as long as the scope lives. The destructor gives it back on any way out,
// exceptions included, and a counter lets scopes overlap.
TSamplingSchedule::TRequestScope::TRequestScope(TSamplingSchedule &aSchedule)
    : FSchedule(aSchedule)
{
    ++FSchedule.FRequests;
}

TSamplingSchedule::TRequestScope::~TRequestScope()
{
    --FSchedule.FRequests;
}

TSamplingSchedule::TSamplingSchedule(TClock aClock)
    : FStatusText(u"Status: en pause"_s)
{
    SetClock(std::move(aClock));
}

void TSamplingSchedule::SetClock(TClock aClock)
{
    // An empty clock is replaced by the system time, so Now can call FClock without a test.
    FClock = aClock ? std::move(aClock) : TClock([] { return QTime::currentTime(); });
}

QTime TSamplingSchedule::Now() const
{
    return FClock();
}

TSamplingControls TSamplingSchedule::Controls() const
{
    TSamplingControls controls;
    controls.StatusText = FFailureText.isEmpty() ? FStatusText : FFailureText;
    controls.SampleFailed = !FFailureText.isEmpty();
    // Paused and StoppedByHand keep the default control values. StoppedByTime has both timers off
    // but still locks start and settings, leaving Stop enabled as the way out.
    switch (FState) {
    case TSamplingState::Paused:
    case TSamplingState::StoppedByHand:
        break;
    case TSamplingState::Waiting:
    case TSamplingState::Sampling:
    case TSamplingState::StoppedByTime:
        controls.ControlTimerOn = FState == TSamplingState::Waiting;
        controls.SnapshotTimerOn = FState == TSamplingState::Sampling;
        controls.WaitModeEnabled = false;
        controls.StartEnabled = false;
        controls.StopEnabled = true;
        controls.SettingsEnabled = false;
        break;
    }
    return controls;
}

bool TSamplingSchedule::AcceptsControlTick() const
{
    return FState == TSamplingState::Waiting && !RequestRunning();
}

bool TSamplingSchedule::AcceptsSnapshotTick() const
{
    // A tick that comes while a request is running is turned down, not queued.
    return FState == TSamplingState::Sampling && !RequestRunning();
}

int TSamplingSchedule::IntervalOf(double aMinutes)
{
    // Rounds to the nearest millisecond, since a plain cast would lose one when the product falls
    // just below a whole number.
    return int(std::lround(aMinutes * MillisecondsPerMinute));
}

void TSamplingSchedule::EnterWaitMode(double aMinutes, const QString &aStartText)
{
    FFailureText.clear();
    FSnapshotInterval = IntervalOf(aMinutes);
    FState = TSamplingState::Waiting;
    FStatusText = u"Status: En attente ("_s + aStartText + u")"_s;
}

bool TSamplingSchedule::ControlTick(const QString &aStartText)
{
    if (FState != TSamplingState::Waiting)
        return false;
    const QTime start = TTimeOfDay::Parse(aStartText);
    // The comparison is strict: at exactly the start time the schedule still waits, and a later
    // tick begins sampling.
    if (!(start < Now()))
        return false;
    // The status keeps its waiting text: only a manual start says how sampling began.
    FState = TSamplingState::Sampling;
    return true;
}

void TSamplingSchedule::ManualStart(double aMinutes)
{
    FFailureText.clear();
    FSnapshotInterval = IntervalOf(aMinutes);
    FState = TSamplingState::Sampling;
    FStatusText = u"Status: Démarré manuellement"_s;
}

void TSamplingSchedule::ManualStop()
{
    FFailureText.clear();
    FState = TSamplingState::StoppedByHand;
    FStatusText = u"Status: Arrêté manuellement"_s;
}

TSample TSamplingSchedule::BeginSample(const QString &aStopText) const
{
    TSample sample;
    sample.StopTime = TTimeOfDay::Parse(aStopText);
    // The clock is read once, so the time frame shown and the time EndSample compares are the
    // same.
    sample.Time = Now();
    sample.TimeFrame = TTimeOfDay::Format(sample.Time);
    return sample;
}

void TSamplingSchedule::RecordTotal(TSample &aSample, int aTotal)
{
    aSample.Total = aTotal;
    // With a previous total of 120, a total of 150 gives an increment of 30, and 150 becomes the
    // next base. A falling total gives a negative increment.
    aSample.Increment = aTotal - FPreviousTotal;
    FPreviousTotal = aTotal;
    FHasSampled = true;
}

void TSamplingSchedule::TakeStoredTotal(int aTotal)
{
    // A stored total serves as base only until the first sample is recorded; later it would
    // distort the next increment.
    if (!FHasSampled)
        FPreviousTotal = aTotal;
}

bool TSamplingSchedule::EndSample(const TSample &aSample, const QString &aStopText)
{
    // The state test keeps a manual stop made during the request from being overwritten. The
    // sample's own time counts, not the current one, and a sample taken exactly at the stop time
    // does not end the run.
    if (FState != TSamplingState::Sampling || !(aSample.StopTime < aSample.Time))
        return false;
    FState = TSamplingState::StoppedByTime;
    FStatusText = u"Status: Arrêté ("_s + aStopText + u")"_s;
    // A leftover failure text would hide the new stop status in Controls.
    FFailureText.clear();
    return true;
}

// Only the text changes here, not the state, so sampling goes on after a failure.
void TSamplingSchedule::SampleFailed(const TSample &aSample, const QString &aReason)
{
    FFailureText = u"Status: Échantillon de "_s + aSample.TimeFrame + u" non enregistré : "_s + aReason;
}

void TSamplingSchedule::SampleUnconfirmed(const TSample &aSample, const EAnswerLost &aLost)
{
    // The wording leaves open whether the sample was stored, because a lost answer does not tell.
    // A timeout has its own phrase; other losses use the text from How.
    FFailureText = u"Status: Échantillon de "_s + aSample.TimeFrame +
                   (aLost.Way() == EAnswerLost::TWay::TimedOut ? u" sans réponse du serveur à temps"_s
                                                               : u" : "_s + aLost.How()) +
                   u", il est peut-être enregistré. Il sera cherché sur le serveur, et envoyé s'il y manque, "
                   u"avec le prochain échantillon."_s;
}

void TSamplingSchedule::ReloadFailed(const TSample &aSample, const QString &aReason)
{
    FFailureText =
        u"Status: Échantillon de "_s + aSample.TimeFrame + u" enregistré, liste non rechargée : "_s + aReason;
}

void TSamplingSchedule::EarlierRefused(const TSample &aSample, const QString &aReason)
{
    FFailureText = u"Status: Échantillon de "_s + aSample.TimeFrame + u" enregistré ; "_s + aReason;
}

void TSamplingSchedule::SampleStored()
{
    // With the failure text empty, Controls shows the status text again and reports no failed
    // sample.
    FFailureText.clear();
}
