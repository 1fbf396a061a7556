/*
 * Turns each service method into one remote call: the method hands an operation name and its
 * arguments, in order, to the shared proxy, and the Invoke variant it picks decides whether the
 * reply is read as text, integer, bytes or nothing. Replies that hold records pass through Row or
 * Rows, which build entity rows from the class descriptions in TEntitySchema. Nothing is caught or
 * retried here: a server error reaches the caller, and renewing a refused token is left to
 * TZIDovaro.
 */
#include "core/clubserver/TziDovaroService.h"

#include "core/clubserver/TEntitySchema.h"

using namespace Qt::StringLiterals;

TziDovaroService::TziDovaroService(TRestClient &aClient)
    : FProxy(aClient, IziDovaroService::Contract())
{
}

// Reads a single record. The class is looked up only once an object has come back, so a reply
// without a record gives an empty row even when the build lacks the class; with an object, Require
// raises for such a class.
TEntityRow TziDovaroService::Row(const QString &aOperation, const QString &aClassName,
                                 const QVariantList &aArguments)
{
    const QJsonValue Value = FProxy.Invoke(aOperation, aArguments).Value;
    // Anything but a JSON object, null included, counts as no record.
    if (!Value.isObject())
        return TEntityRow();
    return TEntityRow::FromJson(TEntitySchema::Require(aClassName), Value.toObject());
}

// Unlike Row, this requires the class whatever comes back, so a class absent from the build raises
// even for an empty list.
QList<TEntityRow> TziDovaroService::Rows(const QString &aOperation, const QString &aClassName,
                                         const QVariantList &aArguments)
{
    return TEntityRow::ListFromJson(TEntitySchema::Require(aClassName),
                                    FProxy.InvokeList(aOperation, aArguments));
}

QString TziDovaroService::GetServerName()
{
    return FProxy.InvokeText(u"GetServerName"_s);
}

QString TziDovaroService::Login(const QString &User, const QString &Password)
{
    return FProxy.InvokeText(u"Login"_s, {User, Password});
}

int TziDovaroService::ValidUser(const QString &sUserName, const QString &sPassword)
{
    return FProxy.InvokeInteger(u"ValidUser"_s, {sUserName, sPassword});
}

QString TziDovaroService::GetCurrentClubSeason()
{
    return FProxy.InvokeText(u"GetCurrentClubSeason"_s);
}

QString TziDovaroService::GetCurrentFundRaising()
{
    return FProxy.InvokeText(u"GetCurrentFundRaising"_s);
}

QList<TEntityRow> TziDovaroService::GetMembers(bool IsFilterActive)
{
    return Rows(u"GetMembers"_s, u"TMembers"_s, {IsFilterActive});
}

int TziDovaroService::GetRoleID(const QString &Usr)
{
    return FProxy.InvokeInteger(u"GetRoleID"_s, {Usr});
}

// The bytes are not interpreted here. The caller must decode them by the StreamFormat it asked
// for: TZIDovaro loads FireDAC-JSON and FireDAC-Binary into a memory table and splits CSV and JSON
// into text lines.
QByteArray TziDovaroService::GetFDDataset(const QString &TableName, const QString &sqlQry,
                                          const QString &StreamFormat)
{
    return FProxy.InvokeStream(u"GetFDDataset"_s, {TableName, sqlQry, StreamFormat});
}

void TziDovaroService::PushFDDatasetToApplyDelta(const QString &aTableName, const QByteArray &aStream)
{
    FProxy.InvokeVoid(u"PushFDDatasetToApplyDelta"_s, {aTableName, aStream});
}

// TZIDovaro gives this one the change set as Base64 text held in bytes: the three bytes 01 02 03
// would come as the four characters AQID.
void TziDovaroService::ApplyFDDatasetDelta(const QString &aTableName, const QByteArray &aStream)
{
    FProxy.InvokeVoid(u"ApplyFDDatasetDelta"_s, {aTableName, aStream});
}

// TZIDovaro passes the raw binary change set here, without Base64. Both methods have the same
// signature, so the compiler does not notice a stream sent through the wrong one.
void TziDovaroService::ApplyFDDatasetDeltaNE(const QString &aTableName, const QByteArray &aStream)
{
    FProxy.InvokeVoid(u"ApplyFDDatasetDeltaNE"_s, {aTableName, aStream});
}

// The text is a JSON object such as {"Deltas":[{"Name":"A","Delta":{}}]}, built by
// TZIDovaro::ApplyDeltaList; an entry without a table has no Delta member.
void TziDovaroService::ApplyDeltaList(const QString &aTableName, const QString &SerializezDeltaList)
{
    FProxy.InvokeVoid(u"ApplyDeltaList"_s, {aTableName, SerializezDeltaList});
}

void TziDovaroService::ExecuteQry(const QString &TableName, const QString &sqlQry)
{
    FProxy.InvokeVoid(u"ExecuteQry"_s, {TableName, sqlQry});
}

// The values travel as a plain list without names, so swapping two of the integers or the two
// doubles would still compile and send them in the wrong places.
void TziDovaroService::Distrib_AddTicket(const QString &aFundRaisingName, const QString &aSellerName,
                                         int aMemberID, int aStartingNumber, int aQtyPerMember,
                                         double fAvecTx, double fSansTx)
{
    FProxy.InvokeVoid(u"Distrib_AddTicket"_s, {aFundRaisingName, aSellerName, aMemberID, aStartingNumber,
                                               aQtyPerMember, fAvecTx, fSansTx});
}

void TziDovaroService::Distrib_DeleteTicket(const QString &aFundRaisingName, int aNoTicketStart,
                                            int aNoTicketEnd)
{
    FProxy.InvokeVoid(u"Distrib_DeleteTicket"_s, {aFundRaisingName, aNoTicketStart, aNoTicketEnd});
}

int TziDovaroService::SetEntry(const QString &aFundRaisingName, int aBilletNo, int aDoorID,
                               bool aEconoBandwidth)
{
    return FProxy.InvokeInteger(u"SetEntry"_s, {aFundRaisingName, aBilletNo, aDoorID, aEconoBandwidth});
}

int TziDovaroService::GetNBEntry(const QString &aFundRaisingName, int aDoorID)
{
    return FProxy.InvokeInteger(u"GetNBEntry"_s, {aFundRaisingName, aDoorID});
}

// aAmount is already text and is sent as such, while aIsTest and aCreated enter the argument list
// as a boolean and a date-time, leaving their form in the request to the proxy.
void TziDovaroService::ProcessEPaidTicketFrom_qvPay(const QString &aPaymentIntentKey,
                                                    const QString &aFundRaising, const QString &aTicketLine,
                                                    const QString &aAmount, const QString &aReceipt_eMail,
                                                    bool aIsTest, const QDateTime &aCreated)
{
    FProxy.InvokeVoid(u"ProcessEPaidTicketFrom_qvPay"_s, {aPaymentIntentKey, aFundRaising, aTicketLine,
                                                          aAmount, aReceipt_eMail, aIsTest, aCreated});
}

void TziDovaroService::ProcessSendTicketFrom_qvPay(const QString &aLang, const QString &aAppName,
                                                   const QString &aFundRaisingName,
                                                   const QString &aTicketLine, const QString &aSendTo,
                                                   bool aIsWebSale)
{
    FProxy.InvokeVoid(u"ProcessSendTicketFrom_qvPay"_s,
                      {aLang, aAppName, aFundRaisingName, aTicketLine, aSendTo, aIsWebSale});
}

QByteArray TziDovaroService::GetClubImages(const QString &aResName)
{
    return FProxy.InvokeStream(u"GetClubImages"_s, {aResName});
}

TEntityRow TziDovaroService::GetClubInfos()
{
    return Row(u"GetClubInfos"_s, u"TClubInfos"_s, {});
}

TEntityRow TziDovaroService::GetSettings()
{
    return Row(u"GetSettings"_s, u"TSettings"_s, {});
}

TEntityRow TziDovaroService::GetFundRaising(const QString &aFundRaising)
{
    return Row(u"GetFundRaising"_s, u"TFundraisingList"_s, {aFundRaising});
}

TEntityRow TziDovaroService::GetMember(const QString &aMemberID_str)
{
    return Row(u"GetMember"_s, u"TMembers"_s, {aMemberID_str});
}

QList<TEntityRow> TziDovaroService::GetMembers_sale(bool IsFilterActive)
{
    return Rows(u"GetMembers_sale"_s, u"TMembers"_s, {IsFilterActive});
}

// The whole sale goes as a single argument, the row's JSON form, rather than as one argument per
// column.
QString TziDovaroService::SaveTicketsAsSold(const TEntityRow &aOLSale)
{
    return FProxy.InvokeText(u"SaveTicketsAsSold"_s, {aOLSale.ToJson()});
}

void TziDovaroService::SendTicketAsAttachement(const QString &aLang, const QString &aAppName,
                                               const QString &aFundRaisingName, const QString &aTicketLine,
                                               const QString &aSendTo, const QString &aSendFrom,
                                               const QString &aCC)
{
    FProxy.InvokeVoid(u"SendTicketAsAttachement"_s,
                      {aLang, aAppName, aFundRaisingName, aTicketLine, aSendTo, aSendFrom, aCC});
}

// Takes the same seven arguments in the same order as SendTicketAsAttachement; only the operation
// name tells the server which delivery is wanted.
void TziDovaroService::SendTicketAsHyperLink(const QString &aLang, const QString &aAppName,
                                             const QString &aFundRaisingName, const QString &aTicketLine,
                                             const QString &aSendTo, const QString &aSendFrom,
                                             const QString &aCC)
{
    FProxy.InvokeVoid(u"SendTicketAsHyperLink"_s,
                      {aLang, aAppName, aFundRaisingName, aTicketLine, aSendTo, aSendFrom, aCC});
}

// The reply is read as text, not as a byte stream the way GetClubImages reads its own.
QString TziDovaroService::GenerateTicketPDF(const QString &aLang, const QString &aAppName,
                                            const QString &aFundRaisingName, int aTicketNo, bool bIsSend)
{
    return FProxy.InvokeText(u"GenerateTicketPDF"_s, {aLang, aAppName, aFundRaisingName, aTicketNo, bIsSend});
}

int TziDovaroService::DeleteTicketPDF(const QString &aFileName)
{
    return FProxy.InvokeInteger(u"DeleteTicketPDF"_s, {aFileName});
}
