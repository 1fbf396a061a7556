#pragma once

#include "core/entities/TEntityRow.h"
#include "core/settings/BuildProfile.h"
#include "platform/rest/TServiceContract.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// Every club operation on the club server's "/apimt" endpoint, in declaration order.
// The lighter build (statistics and draw programs) keeps GetServerName and
// ValidUser to GetNBEntry; the operations marked "door program only" raise
// EContractError there before anything is sent.
class IziDovaroService
{
public:
    virtual ~IziDovaroService() = default;

    virtual QString GetServerName() = 0;
    virtual QString Login(const QString &User, const QString &Password) = 0; // door program only
    // sPassword: the lower-case hexadecimal MD5 of the password. Below 0: not recognised.
    virtual int ValidUser(const QString &sUserName, const QString &sPassword) = 0;
    virtual QString GetCurrentClubSeason() = 0;
    virtual QString GetCurrentFundRaising() = 0;
    virtual QList<TEntityRow> GetMembers(bool IsFilterActive) = 0;
    virtual int GetRoleID(const QString &Usr) = 0;
    // GET; the dataset stream of the query in the format StreamFormat names.
    virtual QByteArray GetFDDataset(const QString &TableName, const QString &sqlQry,
                                    const QString &StreamFormat) = 0;
    virtual void PushFDDatasetToApplyDelta(const QString &aTableName, const QByteArray &aStream) = 0;
    // aStream: a change set as Base64 text.
    virtual void ApplyFDDatasetDelta(const QString &aTableName, const QByteArray &aStream) = 0;
    // aStream: a change set in the binary dataset format, not encoded.
    virtual void ApplyFDDatasetDeltaNE(const QString &aTableName, const QByteArray &aStream) = 0;
    virtual void ApplyDeltaList(const QString &aTableName, const QString &SerializezDeltaList) = 0;
    virtual void ExecuteQry(const QString &TableName, const QString &sqlQry) = 0;
    virtual void Distrib_AddTicket(const QString &aFundRaisingName, const QString &aSellerName, int aMemberID,
                                   int aStartingNumber, int aQtyPerMember, double fAvecTx,
                                   double fSansTx) = 0;
    virtual void Distrib_DeleteTicket(const QString &aFundRaisingName, int aNoTicketStart,
                                      int aNoTicketEnd) = 0;
    // The door entry status: > 0 admitted (people present), -1 not sold, -2 cancelled,
    // -3 already entered, -4 not found.
    virtual int SetEntry(const QString &aFundRaisingName, int aBilletNo, int aDoorID,
                         bool aEconoBandwidth) = 0;
    virtual int GetNBEntry(const QString &aFundRaisingName, int aDoorID) = 0;

    // Door program only from here on.
    virtual void ProcessEPaidTicketFrom_qvPay(const QString &aPaymentIntentKey, const QString &aFundRaising,
                                              const QString &aTicketLine, const QString &aAmount,
                                              const QString &aReceipt_eMail, bool aIsTest,
                                              const QDateTime &aCreated) = 0;
    virtual void ProcessSendTicketFrom_qvPay(const QString &aLang, const QString &aAppName,
                                             const QString &aFundRaisingName, const QString &aTicketLine,
                                             const QString &aSendTo, bool aIsWebSale) = 0;
    virtual QByteArray GetClubImages(const QString &aResName) = 0;
    virtual TEntityRow GetClubInfos() = 0;
    virtual TEntityRow GetSettings() = 0;
    virtual TEntityRow GetFundRaising(const QString &aFundRaising) = 0;
    virtual TEntityRow GetMember(const QString &aMemberID_str) = 0;
    virtual QList<TEntityRow> GetMembers_sale(bool IsFilterActive) = 0;
    virtual QString SaveTicketsAsSold(const TEntityRow &aOLSale) = 0;
    virtual void SendTicketAsAttachement(const QString &aLang, const QString &aAppName,
                                         const QString &aFundRaisingName, const QString &aTicketLine,
                                         const QString &aSendTo, const QString &aSendFrom,
                                         const QString &aCC) = 0;
    virtual void SendTicketAsHyperLink(const QString &aLang, const QString &aAppName,
                                       const QString &aFundRaisingName, const QString &aTicketLine,
                                       const QString &aSendTo, const QString &aSendFrom,
                                       const QString &aCC) = 0;
    virtual QString GenerateTicketPDF(const QString &aLang, const QString &aAppName,
                                      const QString &aFundRaisingName, int aTicketNo, bool bIsSend) = 0;
    virtual int DeleteTicketPDF(const QString &aFileName) = 0;

    static const TServiceContract &Contract(TBuildProfile aProfile = BuildProfile());
};
