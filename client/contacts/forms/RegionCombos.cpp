/*
 * Fills the two region combos and links them through the province's position in the table.
 * Choosing a province leads to its prefix, and the prefix to its cities.
 */
#include "RegionCombos.h"

#include "RegionTables.h"
#include "WidgetHelpers.h"

#include <QComboBox>

void FillProvinceCombo(QComboBox* province)
{
    // Row n of the combo must stay row n of the table, since RefillCityCombo uses the combo's
    // index to look up the prefix.
    for (const ProvinceRow& row : ProvinceTable())
        province->addItem(QString::fromUtf16(row.province));
    province->setCurrentIndex(-1);
}

void RefillCityCombo(const QComboBox* province, QComboBox* city, bool sorted)
{
    city->clear();
    const int index = province->currentIndex();
    if (index >= 0 && index < int(ProvinceTable().size()))
        FillCityCombo(QString::fromUtf16(ProvinceTable()[size_t(index)].prefix), city);
    if (sorted)
        city->model()->sort(0);
    // Qt selects the first item added to an empty combo, so the selection is cleared after
    // filling.
    city->setCurrentIndex(-1);
}

void ShowRegion(QComboBox* province, QComboBox* city, const QString& storedProvince, const QString& storedCity,
                bool sortedCities)
{
    province->setCurrentIndex(province->findText(storedProvince, Qt::MatchExactly));
    if (province->currentIndex() < 0)
        return;
    RefillCityCombo(province, city, sortedCities);
    city->setCurrentIndex(city->findText(storedCity, Qt::MatchExactly));
}

QString SelectedText(const QComboBox* combo)
{
    return combo->currentIndex() >= 0 ? combo->currentText() : QString();
}
