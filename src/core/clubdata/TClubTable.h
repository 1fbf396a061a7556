#pragma once

// The memory tables of the club data module, in the order of its components.
enum class TClubTable
{
    Members,
    Calendar,
    ClubInfos,
    MesBillets,
    Roles,
    DrawLotsPrizes,
    FundRaising,
    DistributionList,
    StubReception,
    PaymentReception,
    Deposit,
    Billets,
    ClubList,
    StatsBillets,
    ClubSeason,
    AttendanceConfirmation,
    ComitiesMembers,
    Turnvista,
    ComitiesCalendar,
    MesBilletsTemp,
    InvalidEntry,
    AttendanceSheetList,
    Prospect,
    ProspectEvent,
    Sponsor,
    Volunteers,
    ClubKind,
    Donation,
    FundRaisingClone,
    MembersAll,
    EventType,
    CalEventTypeNoMoreUsed,
    CalendarTemp
};

inline constexpr int ClubTableCount = int(TClubTable::CalendarTemp) + 1;
