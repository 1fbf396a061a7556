#pragma once

#include <QString>

// Wire types of service parameters and results.
enum class TParamType
{
    Text,     // JSON string
    Integer,  // 32-bit signed, JSON number
    Double,   // JSON number
    Boolean,  // JSON true/false
    DateTime, // "YYYY-MM-DDTHH:NN:SS", no zone
    Stream,   // raw bytes
    Object,   // one JSON object (an entity row or a record)
    List      // JSON array of objects
};

// Where an argument travels.
enum class TParamBinding
{
    Body,  // member of the JSON object body, named after the parameter
    Query, // item of the query string (GET operations)
    Path,  // URL segment after the operation name
    Stream // the whole raw request body (bytes, or text as UTF-8)
};

struct TServiceParameter
{
    TServiceParameter() = default;
    TServiceParameter(const QString &aName, TParamType aType, TParamBinding aBinding = TParamBinding::Body,
                      const QString &aTypeName = QString())
        : Name(aName)
        , Type(aType)
        , Binding(aBinding)
        , TypeName(aTypeName)
    {
    }

    QString Name;
    TParamType Type = TParamType::Text;
    TParamBinding Binding = TParamBinding::Body;
    QString TypeName; // class of an Object/List parameter, e.g. "TOLSale"
};
