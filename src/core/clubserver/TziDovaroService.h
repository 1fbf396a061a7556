/*
 * Lets the club programs call the server's main service as ordinary C++ methods. Each override
 * forwards to one proxy, and two private helpers serve the overrides that return entity rows. The
 * object keeps no state besides that proxy, so it remembers nothing of a login: the token belongs
 * to the caller, which adds it to requests through the client's hooks.
 */
#pragma once

#include "core/clubserver/IziDovaroService.h"
#include "platform/rest/TServiceProxy.h"

class TRestClient;

// Calls IziDovaroService on a client of the "/apimt" endpoint, in the contract of the
// build profile current when the proxy is made. The client's address and hooks are
// read at each call.
class TziDovaroService : public IziDovaroService
{
public:
    // The client must outlive this object, since the proxy refers to it: TZIDovaro destroys its
    // services before its clients.
    explicit TziDovaroService(TRestClient &aClient);

    QString GetServerName() override;
    // TZIDovaro keeps the returned text as its token and sends it after "Bearer " in the
    // Authorization header of later calls on this endpoint.
    QString Login(const QString &User, const QString &Password) override;
    int ValidUser(const QString &sUserName, const QString &sPassword) override;
    QString GetCurrentClubSeason() override;
    QString GetCurrentFundRaising() override;
    QList<TEntityRow> GetMembers(bool IsFilterActive) override;
    // The number is passed on as received. TZIDovaro::ValidUserAndSaveINI takes a negative role as
    // a refusal and resets the station's local data.
    int GetRoleID(const QString &Usr) override;
    QByteArray GetFDDataset(const QString &TableName, const QString &sqlQry,
                            const QString &StreamFormat) override;
    void PushFDDatasetToApplyDelta(const QString &aTableName, const QByteArray &aStream) override;
    void ApplyFDDatasetDelta(const QString &aTableName, const QByteArray &aStream) override;
    void ApplyFDDatasetDeltaNE(const QString &aTableName, const QByteArray &aStream) override;
    void ApplyDeltaList(const QString &aTableName, const QString &SerializezDeltaList) override;
    void ExecuteQry(const QString &TableName, const QString &sqlQry) override;
    void Distrib_AddTicket(const QString &aFundRaisingName, const QString &aSellerName, int aMemberID,
                           int aStartingNumber, int aQtyPerMember, double fAvecTx, double fSansTx) override;
    void Distrib_DeleteTicket(const QString &aFundRaisingName, int aNoTicketStart, int aNoTicketEnd) override;
    int SetEntry(const QString &aFundRaisingName, int aBilletNo, int aDoorID, bool aEconoBandwidth) override;
    int GetNBEntry(const QString &aFundRaisingName, int aDoorID) override;
    void ProcessEPaidTicketFrom_qvPay(const QString &aPaymentIntentKey, const QString &aFundRaising,
                                      const QString &aTicketLine, const QString &aAmount,
                                      const QString &aReceipt_eMail, bool aIsTest,
                                      const QDateTime &aCreated) override;
    void ProcessSendTicketFrom_qvPay(const QString &aLang, const QString &aAppName,
                                     const QString &aFundRaisingName, const QString &aTicketLine,
                                     const QString &aSendTo, bool aIsWebSale) override;
    QByteArray GetClubImages(const QString &aResName) override;
    // The row is empty when the reply holds no record, so test it with IsValid before reading a
    // column; the other single-row getters behave alike.
    TEntityRow GetClubInfos() override;
    TEntityRow GetSettings() override;
    TEntityRow GetFundRaising(const QString &aFundRaising) override;
    // The member's ID goes as text here, unlike the integer aMemberID of Distrib_AddTicket.
    TEntityRow GetMember(const QString &aMemberID_str) override;
    QList<TEntityRow> GetMembers_sale(bool IsFilterActive) override;
    QString SaveTicketsAsSold(const TEntityRow &aOLSale) override;
    void SendTicketAsAttachement(const QString &aLang, const QString &aAppName,
                                 const QString &aFundRaisingName, const QString &aTicketLine,
                                 const QString &aSendTo, const QString &aSendFrom,
                                 const QString &aCC) override;
    void SendTicketAsHyperLink(const QString &aLang, const QString &aAppName, const QString &aFundRaisingName,
                               const QString &aTicketLine, const QString &aSendTo, const QString &aSendFrom,
                               const QString &aCC) override;
    QString GenerateTicketPDF(const QString &aLang, const QString &aAppName, const QString &aFundRaisingName,
                              int aTicketNo, bool bIsSend) override;
    int DeleteTicketPDF(const QString &aFileName) override;

private:
    // aClassName is a TEntitySchema class name such as "TMembers", not a table name, and must
    // describe the records that the operation returns.
    TEntityRow Row(const QString &aOperation, const QString &aClassName, const QVariantList &aArguments);
    QList<TEntityRow> Rows(const QString &aOperation, const QString &aClassName,
                           const QVariantList &aArguments);

    TServiceProxy FProxy;
};
