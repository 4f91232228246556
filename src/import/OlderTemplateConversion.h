#pragma once
// The conversion of one printer template of an older Ptemps.mdb into a new printer template file: its rows in
// the eleven detail tables, chosen by the template's name, become the new template's lines, texts, columns
// and levels, with seven column contents and twelve general rows. Positions are multiplied by 2.54 when the
// older template was laid out in inches. The file is built under a temporary name and put at the chosen path
// only when complete.

#include "import/OlderDatabase.h"

#include <QPair>
#include <QVector>

namespace older {

// A position as the new template holds it: the value rounded to at most two decimals by "##0.##", with a
// decimal point ("2.55", "1.5", a whole number keeping its point: "5.", "0.").
QString PositionText(double value);

// The template's name/value rows (tblGeneral) in the order they are written.
using GeneralRows = QVector<QPair<QString, QString>>;

// The template creation's question when `target` exists ("The file … already exists. Do you want to
// overwrite?"); true when there is no file there or the user answers Yes.
bool MayReplaceTemplate(const QString& target);

// Converts template `name` into a new printer template at `target` (replacing any file there); `inches`
// multiplies positions by 2.54. On success `general` receives the twelve tblGeneral rows.
Outcome ConvertTemplate(mdb::Database& db, const QString& name, bool inches, const QString& target,
                        GeneralRows* general = nullptr);

} // namespace older
