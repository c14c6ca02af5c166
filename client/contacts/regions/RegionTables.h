#pragma once
// The constant region lists of the user and contact dialogs: 32 provinces and 330 cities, each
// under a three-digit area-code prefix. Records store the chosen names, never the prefixes.
#include <array>

struct ProvinceRow
{
    const char16_t* prefix;
    const char16_t* province;
};

struct CityRow
{
    const char16_t* prefix;
    const char16_t* province;
    const char16_t* city;
};

const std::array<ProvinceRow, 32>& ProvinceTable();
const std::array<CityRow, 330>& CityTable();
