#pragma once
// The province and city combo boxes of the contact and account forms, over the region tables.
#include <QString>

class QComboBox;

// The 32 province names in table order.
void FillProvinceCombo(QComboBox* province);
// Empties the city combo and, with a province selected, lists the cities of its prefix; no city
// is selected. sorted: the combo lists its cities in text order.
void RefillCityCombo(const QComboBox* province, QComboBox* city, bool sorted = false);
// Selects the stored province and, among its cities, the stored city; a name not in the lists
// leaves its combo without a selection.
void ShowRegion(QComboBox* province, QComboBox* city, const QString& storedProvince, const QString& storedCity,
                bool sortedCities = false);
// The selected item's text, empty when none is selected.
QString SelectedText(const QComboBox* combo);
