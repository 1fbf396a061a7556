#pragma once

#include "platform/rest/TRestRequest.h"
#include "platform/rest/TServiceParameter.h"

#include <QList>
#include <QString>

// How an operation's answer is read.
enum class TResultKind
{
    None,   // no result (204 or an ignored body)
    Scalar, // {"value": x}
    Object, // the object itself
    List,   // {"value": [...]}
    Stream  // the raw response body
};

// One operation of a service contract, as declared. The builders make a declaration
// read like the contract: TServiceOperation(u"SetEntry"_s).Param(…).Returns(…).
struct TServiceOperation
{
    TServiceOperation() = default;
    explicit TServiceOperation(const QString &aName, THttpVerb aVerb = THttpVerb::Post);

    TServiceOperation &Param(const QString &aName, TParamType aType,
                             TParamBinding aBinding = TParamBinding::Body,
                             const QString &aTypeName = QString());
    // GET operations carry their parameters in the query string.
    TServiceOperation &QueryParam(const QString &aName, TParamType aType);
    TServiceOperation &Returns(TParamType aType);
    TServiceOperation &ReturnsObject(const QString &aClassName);
    TServiceOperation &ReturnsList(const QString &aClassName);
    TServiceOperation &ReturnsStream();
    TServiceOperation &FullBuild();
    // The operation changes nothing on the server (GET operations never do).
    TServiceOperation &Reads();

    QString Name;
    THttpVerb Verb = THttpVerb::Post;
    QList<TServiceParameter> Parameters;
    TResultKind Result = TResultKind::None;
    TParamType ResultType = TParamType::Text; // type of a Scalar result
    QString ResultTypeName;                   // class of an Object/List result
    bool FullBuildOnly = false;               // absent from the lighter build
    bool bReadOnly = false;                   // changes nothing: may be sent again
};
