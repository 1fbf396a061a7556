#pragma once

#include <QString>

// The program version shown to the user: "major.minor.tweak" of the four-part build version
// (3.0.0.131 shows as "3.0.131").
class TVersion
{
public:
    static QString Text();
    static QString Format(int aMajor, int aMinor, int aPatch, int aTweak);
};
