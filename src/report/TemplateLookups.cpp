/*
 * Answers look-ups in a printer template's level, column and column-content tables from copies
 * held in memory. Load takes the copies and must run first; until then, and for tables that are
 * empty, the look-ups fall back to 0 or "0". Names and contents are matched in lower case, and
 * several answers are remembered under the spelling they were asked by. Those memories are filled
 * inside const methods, so even a plain look-up changes the object.
 */
#include "report/TemplateLookups.h"

#include "core/mdlGlobal.h"
#include "report/ReportShared.h"

#include <algorithm>
#include <unordered_set>

namespace {

// The rows of a recordset from its first, through a clone so that its own position stays.
template <class F> void ForEachCloneRow(const jet::RecordsetPtr& rs, F&& take) {
    if (!rs || !rs->IsOpen()) return;
    const jet::RecordsetPtr clone = rs->Clone();
    if (!clone) return;
    for (clone->MoveFirst(); !clone->Eof(); clone->MoveNext())
        take(*clone);
}

using reportshared::Number;

// The value kept for `key`, or `fallback`.
template <class V>
V ValueOr(const std::unordered_map<QString, V>& table, const QString& key, const V& fallback) {
    const auto it = table.find(key);
    return it == table.end() ? fallback : it->second;
}

} // namespace

// The position names are gathered first, then the contents are walked once. Empty names and those
// reading as 0 stand for no column and are passed over. With a position for "1" only, contents
// naming "1", "b", "B" and "0" give just "b", the first spelling met.
QStringList ColumnsWithoutPosition(const jet::RecordsetPtr& columns, const jet::RecordsetPtr& colContents) {
    std::unordered_set<QString> placed;
    ForEachCloneRow(columns, [&placed](const jet::Recordset& r) {
        placed.insert(r.Value(QStringLiteral("Name")).toString().toLower());
    });
    QStringList missing;
    ForEachCloneRow(colContents, [&](const jet::Recordset& r) {
        const QString name = r.Value(QStringLiteral("Name")).toString();
        if (TemplateLookups::NamesColumn(name) && !placed.contains(name.toLower()) &&
            !missing.contains(name, Qt::CaseInsensitive))
            missing << name;
    });
    return missing;
}

// Every remembered answer is dropped along with the old rows, since a kept field place or number
// would otherwise be returned for a table it was not read from.
void TemplateLookups::Load(const jet::RecordsetPtr& levels, const jet::RecordsetPtr& columns,
                           const jet::RecordsetPtr& colContents) {
    levels_.clear();
    levelFields_.clear();
    levelFieldsAsked_.Clear();
    showing_.clear();
    places_.clear();
    placesAsked_.clear();
    showsAsked_.Clear();
    levelNumbers_.clear();
    levelNumbersRead_.clear();
    largestRead_.reset();
    if (levels && levels->IsOpen())
        for (int i = 0; i < levels->FieldCount(); ++i) {
            // By the name as the table spells it (the spelling callers use) and in lower case.
            levelFields_.insert_or_assign(levels->FieldName(i), i);
            levelFields_.insert_or_assign(levels->FieldName(i).toLower(), i);
        }
    // Needs the field map filled just above. Without such a field it is -1, and every row then
    // counts as having no level.
    const int levelField = ValueOr(levelFields_, QStringLiteral("level"), -1);
    ForEachCloneRow(levels, [&](const jet::Recordset& r) {
        Row row(size_t(std::max(0, r.FieldCount())));
        for (int i = 0; i < r.FieldCount(); ++i)
            row[size_t(i)] = r.Value(i);
        const QVariant l =
            levelField < 0 || levelField >= int(row.size()) ? QVariant() : row[size_t(levelField)];
        // A row without a level equals no number asked for, so it can be found only as the last
        // row. This list and levels_ grow together, one entry a row, and LevelRow relies on that.
        levelNumbers_.push_back(l.isNull() ? std::nullopt : std::optional<double>(Number(l)));
        levels_.push_back(std::move(row));
    });
    ForEachCloneRow(colContents, [this](const jet::Recordset& r) {
        const QVariant value = r.Value(QStringLiteral("Value"));
        if (value.isNull()) return;
        const QString key = value.toString().toLower();
        // When several columns show the same content, the first row wins and later ones are
        // ignored.
        if (!showing_.contains(key)) showing_.emplace(key, r.Value(QStringLiteral("Name")).toString());
    });
    ForEachCloneRow(columns, [this](const jet::Recordset& r) {
        const QString key = r.Value(QStringLiteral("Name")).toString().toLower();
        if (!places_.contains(key)) places_.emplace(key, Number(r.Value(QStringLiteral("Value"))));
    });
}

// The caller must have checked that there are rows: on an empty table the size less one wraps
// round to a huge index. With rows of levels 1, 2 and 9, level 5 gives index 2, the last row.
size_t TemplateLookups::LevelRow(int level) const {
    for (size_t i = 0; i < levels_.size(); ++i)
        if (levelNumbers_[i] == double(level)) return i;
    return levels_.size() - 1;
}

QVariant TemplateLookups::Level(const QString& field, int level) const {
    if (levels_.empty()) return 0;
    const Row& found = levels_[LevelRow(level)];
    const int at = LevelField(field);
    if (at < 0 || at >= int(found.size())) return 0;
    const QVariant& value = found[size_t(at)];
    return value.isNull() ? QVariant(0) : value;
}

// The first row sets the start, so values of -3 and -1 give -1 and not 0. Only the last field
// asked for is remembered; unknown fields share the place -1 and the answer 0.
double TemplateLookups::LargestLevelNumber(const QString& field) const {
    const int at = LevelField(field);
    if (largestRead_ && largestRead_->first == at) return largestRead_->second;
    double largest = 0;
    for (size_t row = 0; row < levels_.size(); ++row) {
        const QVariant value =
            at < 0 || at >= int(levels_[row].size()) ? QVariant() : levels_[row][size_t(at)];
        const double number = value.isNull() ? 0 : Number(value);
        largest = row == 0 ? number : std::max(largest, number);
    }
    largestRead_.emplace(at, largest);
    return largest;
}

double TemplateLookups::LevelNumber(const QString& field, int level) const {
    if (levels_.empty()) return 0;
    const size_t row = LevelRow(level);
    const int at = LevelField(field);
    if (at < 0 || at >= int(levels_[row].size())) return 0;
    // The answers' table is sized at the first question after a Load, and each row's part when
    // that row is first asked for.
    if (levelNumbersRead_.size() != levels_.size()) levelNumbersRead_.assign(levels_.size(), {});
    std::vector<std::optional<double>>& read = levelNumbersRead_[row];
    if (read.size() != levels_[row].size()) read.resize(levels_[row].size());
    std::optional<double>& number = read[size_t(at)];
    if (!number) number = Number(Level(field, level));
    return *number;
}

// The spelling as asked is tried before its lower case. An unknown field is remembered too, as -1,
// which callers must test before indexing a row.
int TemplateLookups::LevelField(const QString& field) const {
    if (const int* known = levelFieldsAsked_.Find(field)) return *known;
    auto it = levelFields_.find(field);
    if (it == levelFields_.end()) it = levelFields_.find(field.toLower());
    const int at = it == levelFields_.end() ? -1 : it->second;
    levelFieldsAsked_.Keep(field, at);
    return at;
}

// The "0" given for a content no column shows is a name that NamesColumn refuses, which is how
// Shows comes to say no.
QString TemplateLookups::ColumnShowing(const QString& content) const {
    return ValueOr(showing_, content.toLower(), QStringLiteral("0"));
}

bool TemplateLookups::Shows(const QString& content) const {
    // Asked for the description on every row.
    if (const bool* known = showsAsked_.Find(content)) return *known;
    const bool shows = NamesColumn(ColumnShowing(content));
    showsAsked_.Keep(content, shows);
    return shows;
}

// "A" and "2" name a column; "", "  ", "0" and "0.0" do not. The flag is needed because a failed
// conversion also gives 0, which would turn letters away.
bool TemplateLookups::NamesColumn(const QString& name) {
    const QString trimmed = name.trimmed();
    bool isNumber = false;
    const double number = trimmed.toDouble(&isNumber);
    return !trimmed.isEmpty() && (!isNumber || number != 0);
}

double TemplateLookups::ColumnX(const QString& name) const {
    // Asked for every column of every row, by the names the table spells: those are kept as asked.
    const auto asked = placesAsked_.find(name);
    if (asked != placesAsked_.end()) return asked->second;
    const double x = ValueOr(places_, name.toLower(), 0.0);
    placesAsked_.emplace(name, x);
    return x;
}

// A column showing two contents gives its place twice, and one without a position gives 0, so a
// caller taking the smallest place gets the page's left edge for it.
std::vector<double> TemplateLookups::ShownColumnPlaces() const {
    std::vector<double> out;
    for (const auto& [content, name] : showing_)
        if (NamesColumn(name)) out.push_back(ValueOr(places_, name.toLower(), 0.0));
    return out;
}
