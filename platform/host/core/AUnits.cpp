/*
 * Converts lengths between inches and the five document units, always by way of inches. It also
 * formats byte counts and parses typed lengths. Each unit lookup goes through validUnit, so an
 * out-of-range unit type acts as inches rather than indexing past the tables.
 */
#include "host/core/AUnits.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <strings.h>

const char* const AUnits::s_UnitSymbols[kUnitTypeCount] = {"in", "mm", "cm", "pt", "pc"};
const double AUnits::s_UnitsPerInch[kUnitTypeCount] = {1.0, 25.4, 2.54, 72.0, 6.0};

namespace {

int validUnit(int unitType)
{
    return unitType >= 0 && unitType < AUnits::kUnitTypeCount ? unitType : AUnits::kInch;
}

}  // namespace

double AUnits::inchToUnit(double inches, int unitType)
{
    return inches * s_UnitsPerInch[validUnit(unitType)];
}

double AUnits::unitToInch(double value, int unitType)
{
    return value / s_UnitsPerInch[validUnit(unitType)];
}

double AUnits::convert(double value, int fromUnit, int toUnit)
{
    // Example: 10 mm is 10 / 25.4 inches, and times 72 that is about 28.35 pt.
    return inchToUnit(unitToInch(value, fromUnit), toUnit);
}

const char* AUnits::unitSymbol(int unitType)
{
    return s_UnitSymbols[validUnit(unitType)];
}

AString AUnits::byteToStr(uint64_t bytes)
{
    if (bytes < 1024)
        return AString::format("%llu bytes", static_cast<unsigned long long>(bytes));
    static const char* const units[] = {"KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes) / 1024.0;
    int unit = 0;
    // Stops at TB, so larger sizes stay in TB and print with more digits.
    while (value >= 1024.0 && unit < 3) {
        value /= 1024.0;
        ++unit;
    }
    // Example: 1536 bytes gives 1.5 and prints "1.50 KB"; 20480 bytes gives 20 and prints "20.0
    // KB".
    if (value < 10.0)
        return AString::format("%.2f %s", value, units[unit]);
    if (value < 100.0)
        return AString::format("%.1f %s", value, units[unit]);
    return AString::format("%.0f %s", value, units[unit]);
}

namespace {

std::string trimmed(const std::string& text)
{
    std::size_t first = 0, last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first])))
        ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1])))
        --last;
    return text.substr(first, last - first);
}

}  // namespace

bool AUnits::parseLength(const std::string& text, double& inches, int defaultUnit)
{
    const std::string t = trimmed(text);
    if (t.empty())
        return false;
    char* end = nullptr;
    // strtod reads the leading number and leaves end on what follows, so both "12mm" and "12 mm"
    // leave "mm" as the unit.
    const double value = std::strtod(t.c_str(), &end);
    if (end == t.c_str() || !std::isfinite(value))
        return false;
    const std::string unit = trimmed(end);
    int type = defaultUnit;
    if (!unit.empty()) {
        for (type = 0; type < kUnitTypeCount; ++type)
            if (strcasecmp(unit.c_str(), unitSymbol(type)) == 0)
                break;
        // An unknown symbol such as "ft" fails and leaves inches untouched.
        if (type == kUnitTypeCount)
            return false;
    }
    // A defaultUnit out of range is read as inches by unitToInch. Example: "1.5 pc" gives 1.5 / 6
    // = 0.25 inches.
    const double result = unitToInch(value, type);
    if (!std::isfinite(result))
        return false;
    inches = result;
    return true;
}
