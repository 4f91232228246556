#pragma once
// The units an Excel bill import meets. A unit the units table lists keeps the table's decimal places; any
// other takes the places its quantities in the workbook show (at most 4), so that "4.5 MT" stays 4.5, and is
// added to the table once the import is done, so that the bill keeps showing its quantities so.

#include "platform/jet/Jet.h"

#include <QString>
#include <QStringList>
#include <map>

class ExcelImportUnits {
public:
    // Takes the listed units and their places from UnitsRecordset.
    void LoadListed();
    bool Listed(const QString& unit) const;
    // The unit a cell's text names: without the blanks around it, and spelt as the table lists it or as it
    // was first met ("M2     " is the table's "m2"), so that one unit is never stored in two spellings.
    QString Spelling(const QString& text) const;
    // A quantity in the unlisted `unit` shown with `places` decimals.
    void Meet(const QString& unit, int places);
    // The places of a listed unit, or those the quantities of an unlisted one showed.
    int Places(const QString& unit) const;
    // Adds the unlisted units met to tblUnits on `config` (their Dims left empty: all three dimensions, as an
    // unlisted unit had) and reads UnitsRecordset afresh. The units added, as "MT (1 decimal place)"; on a
    // failure none, with *error set.
    QStringList AddToTable(const jet::ConnectionPtr& config, QString* error) const;

private:
    struct Met {
        QString spelling; // as first met
        int places = 0;
    };
    struct Listing {
        QString spelling; // as the table has it
        int places = 0;
    };
    std::map<QString, Listing> listed_; // by the unit case-folded
    std::map<QString, Met> met_;
};

// The decimal places a quantity shows, at most 4: those of its shortest exact form ("402.9093" 4), or more
// where its number format shows more ("0.00" makes 4.5 show 4.50).
int QuantityPlacesShown(double value, const QString& numberFormat = QString());

// Whether a unit cell's text names a unit: a letter, a unit sign or a currency sign ("m2", "%", "㎡", "£") in
// brackets that close. A placeholder wholly in brackets ("[unit]", "<unit>"), a number ("11.625"), a price
// ("£25.00"), punctuation ("=") or a text whose brackets do not close ("x(") names none.
bool NamesAUnit(const QString& text);
