// AUnits: the document length units of the host and their conversions. Lengths inside the
// host are in inches; the rulers show them in the document's unit type.
#pragma once

#include "host/core/AString.h"

#include <cstdint>
#include <string>

class AUnits {
public:
    enum EUnitType : int {
        kInch = 0,
        kMillimeter = 1,
        kCentimeter = 2,
        kPoint = 3,
        kPica = 4,
        kUnitTypeCount = 5,
    };

    // Short symbols shown after a value, indexed by unit type: "in", "mm", "cm", "pt", "pc".
    static const char* const s_UnitSymbols[kUnitTypeCount];
    // How many units make one inch, indexed by unit type.
    static const double s_UnitsPerInch[kUnitTypeCount];

    // An unknown unit type counts as inches.
    static double inchToUnit(double inches, int unitType);
    static double unitToInch(double value, int unitType);
    static double convert(double value, int fromUnit, int toUnit);
    static const char* unitSymbol(int unitType);
    // Reads a length typed by the user: a number, optionally followed by a unit symbol (in, mm,
    // cm, pt, pc, any case); a number alone is in defaultUnit. False when the text is no such
    // length or the result is not finite.
    static bool parseLength(const std::string& text, double& inches, int defaultUnit = kInch);

    // A short size text: "512 bytes", "1.5 KB", "12.3 MB", "2.00 GB".
    static AString byteToStr(uint64_t bytes);
};
