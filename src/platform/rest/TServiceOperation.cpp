/*
 * Describes one service operation through chained calls. Each builder changes the object in place
 * and returns a reference to it. TServiceProxy later reads the fields to build the request and
 * decode the answer.
 */
#include "platform/rest/TServiceOperation.h"

TServiceOperation::TServiceOperation(const QString &aName, THttpVerb aVerb)
    : Name(aName)
    , Verb(aVerb)
{
}

TServiceOperation &TServiceOperation::Param(const QString &aName, TParamType aType, TParamBinding aBinding,
                                            const QString &aTypeName)
{
    // Callers' arguments are matched by position, so the order of these calls is the order in
    // which arguments must be passed.
    Parameters.append(TServiceParameter(aName, aType, aBinding, aTypeName));
    return *this;
}

TServiceOperation &TServiceOperation::QueryParam(const QString &aName, TParamType aType)
{
    return Param(aName, aType, TParamBinding::Query);
}

// The Returns builders overwrite one another's Result, so the last one called decides.
TServiceOperation &TServiceOperation::Returns(TParamType aType)
{
    Result = TResultKind::Scalar;
    ResultType = aType;
    return *this;
}

TServiceOperation &TServiceOperation::ReturnsObject(const QString &aClassName)
{
    Result = TResultKind::Object;
    ResultType = TParamType::Object;
    ResultTypeName = aClassName;
    return *this;
}

TServiceOperation &TServiceOperation::ReturnsList(const QString &aClassName)
{
    Result = TResultKind::List;
    ResultType = TParamType::List;
    ResultTypeName = aClassName;
    return *this;
}

TServiceOperation &TServiceOperation::ReturnsStream()
{
    Result = TResultKind::Stream;
    ResultType = TParamType::Stream;
    return *this;
}

TServiceOperation &TServiceOperation::FullBuild()
{
    FullBuildOnly = true;
    return *this;
}

TServiceOperation &TServiceOperation::Reads()
{
    bReadOnly = true;
    return *this;
}
