#include "import/ExcelLibraryRowCheck.h"

#include "calc/NamedLists.h"
#include "db/clsDBManagement.h"
#include "import/ExcelImportUnits.h"
#include "platform/excel/Address.h"
#include "platform/text/Pattern.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <iterator>
#include <unordered_set>

namespace xllib {

namespace {

constexpr qsizetype kNamed = 20; // rows named in a note, then how many more

// A text only a number ("12.5", "1,250", "۱۲"), in any script's digits.
bool IsBareNumber(const QString& text) {
    bool digit = false;
    for (QChar c : text) {
        if (c.isDigit())
            digit = true;
        else if (!QStringView(u".,'+- \u00a0\u066b\u066c").contains(c))
            return false;
    }
    return digit;
}

bool HasLetter(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}

// A form's label: a word or three ending in a colon ("Client:", "Contract data:"). A library's heading that
// ends in one runs longer ("Excavating trenches, starting from:").
bool IsLabel(const QString& text) {
    constexpr qsizetype kLongestLabel = 30;
    return text.endsWith(u':') && text.size() <= kLongestLabel && text.count(u' ') <= 2;
}

// A file's path, a web or an e-mail address: an image column of a database export, a link, a contact. Looked
// at only where a description holds a separator or a dot, as most hold neither.
bool IsPathOrAddress(const QString& text) {
    if (!text.contains(u'/') && !text.contains(u'\\') && !text.contains(u'.')) return false;
    static const text::Pattern mail(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"));
    static const text::Pattern address(
        QStringLiteral("^((https?|ftp|file)://|www\\.|[a-z]:[\\\\/]|\\\\\\\\)"),
        QRegularExpression::CaseInsensitiveOption);
    static const text::Pattern file(
        QStringLiteral("\\.(jpe?g|png|gif|bmp|tiff?|webp|svg|pdf|docx?|xlsx?|csv|txt|dwg|dxf|zip|html?)$"),
        QRegularExpression::CaseInsensitiveOption);
    static const text::Pattern relative(QStringLiteral("^[^\\s/\\\\]+([/\\\\][^\\s/\\\\]+){2,}$"));
    return address.match(text).hasMatch() || file.match(text).hasMatch() || relative.match(text).hasMatch() ||
           mail.match(text).hasMatch();
}

// A unit text that reads as a description: a phrase of four words or more, or longer than any unit spelt out
// ("linear metre", "per square metre"): a price list's item name, a schedule's description.
bool ReadsAsDescription(const QString& units) {
    constexpr qsizetype kLongestSpeltUnit = 20;
    const QString text = units.simplified();
    return text.size() > kLongestSpeltUnit || text.count(u' ') >= 3;
}

// Whether a word names a measure or a count: a unit's name or sign in the languages libraries are written
// in, in any case and plural ("metres", "Nos", "m2", "Thousand"), a figure before it ("100mm") passed over.
bool IsUnitWord(QString word) {
    // A standard set: this Qt's set ends the program when it cannot get its memory as it is made.
    static const std::unordered_set<QString> kWords = {
        "m",       "m2",           "m3",     "m²",       "m³",      "mm",          "cm",         "km",
        "lm",      "rm",           "sqm",    "cum",      "sq",      "cu",          "ft",         "ft2",
        "ft3",     "sqft",         "foot",   "feet",     "yd",      "yd2",         "yd3",        "yard",
        "inch",    "inches",       "square", "cubic",    "linear",  "lineal",      "lin",        "run",
        "running", "super",        "number", "nr",       "no",      "each",        "ea",         "item",
        "sum",     "lump",         "kg",     "kilogram", "g",       "gram",        "t",          "tonne",
        "ton",     "lb",           "cwt",    "litre",    "liter",   "l",           "ltr",        "hour",
        "hr",      "day",          "week",   "month",    "pair",    "set",         "piece",      "pcs",
        "pc",      "length",       "bag",    "roll",     "per",     "percent",     "percentage", "ha",
        "hectare", "acre",         "unit",   "unité",    "unite",   "unidad",      "stück",      "stk",
        "forfait", "ensemble",     "ens",    "u",        "pièce",   "jour",        "heure",      "carré",
        "cube",    "cuadrado",     "cúbico", "global",   "partida", "provisional", "hundred",    "thousand",
        "dozen",   "hundredweight"};
    word = word.toCaseFolded();
    while (!word.isEmpty() && word.front().isDigit())
        word.remove(0, 1);
    if (word.isEmpty()) return false;
    if (kWords.contains(word) || (word.size() > 2 && word.endsWith(u's') && kWords.contains(word.chopped(1))))
        return true;
    // The metre in any of its spellings and compounds ("millimetres", "Quadratmeter", "metros").
    static const text::Pattern metre(QStringLiteral("(metre|meter|mètre|metro|metri)s?$"));
    return metre.match(word).hasMatch() && word != u"diameter" && word != u"parameter";
}

// A count or a size the unit carries: a number of things before them ("1000 bricks", "50 bags"), or the
// size of a sheet or a board ("8x4", "2400 x 1200"). A number after a name ("SECTION 2") is no count.
bool CarriesCountOrSize(const QString& units) {
    static const text::Pattern count(QStringLiteral("^[0-9][0-9.,]*\\s+\\p{L}+s\\b"),
                                     QRegularExpression::CaseInsensitiveOption);
    static const text::Pattern size(QStringLiteral("[0-9]\\s*[x×*]\\s*[0-9]"),
                                    QRegularExpression::CaseInsensitiveOption);
    return count.match(units).hasMatch() || size.match(units).hasMatch();
}

// Units that read as a code: one run of letters and digits, both in it ("BT014", "PV-20"), that names no
// measure ("m2", "100mm" and "1000m3" do).
bool ReadsAsCode(const QString& units) {
    static const text::Pattern token(QStringLiteral("^[\\p{L}\\p{N}]+([-./_][\\p{L}\\p{N}]+)*$"));
    const bool letter = HasLetter(units);
    const bool digit = std::any_of(units.begin(), units.end(), [](QChar c) { return c.isDigit(); });
    return letter && digit && token.match(units).hasMatch() && !SpellsOutAUnit(units);
}

// A text holding a word: a run of two letters or more between no letters or digits ("Gipsskiva"), or a
// syllable or a character of a script without cases ("티"); a row number, a code ("01.02", "A1", "BT014") or
// a date holds none.
bool HoldsWords(const QString& text) {
    static const text::Pattern word(
        QStringLiteral("(?<![\\p{L}\\p{M}\\p{N}])[\\p{L}\\p{M}]{2,}(?![\\p{L}\\p{M}\\p{N}])|\\p{Lo}"));
    return HasLetter(text) && word.match(text).hasMatch();
}

bool HasDigit(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

// Words and no figure: a heading's text ("WELDING TYPE", "SEAMLESS/WELDED").
bool WordsOnly(const QString& text) {
    return HoldsWords(text) && !HasDigit(text);
}

// Words with a blank between them and no figure ("RUST Y/N"): no code, which is one run of characters.
bool PhraseOfWords(const QString& text) {
    return WordsOnly(text) && text.simplified().contains(u' ');
}

QString CellText(int row, int column, const QString& text) {
    return excel::CellName(row, column) + u' ' + namedlist::Quoted(text);
}

} // namespace

bool SpellsOutAUnit(const QString& units) {
    if (ReadsAsDescription(units)) return false;
    const QString text = units.simplified();
    if (CarriesCountOrSize(text)) return true;
    static const text::Pattern word(QStringLiteral("[\\p{L}\\p{N}]+"));
    for (auto it = word.globalMatch(text); it.hasNext();)
        if (IsUnitWord(it.next().captured())) return true;
    return false;
}

void RowCheck::Check(int row, int descriptionColumn, const QString& description, QString* units) {
    ++rows_;
    bool rowOdd = false;
    if (const QString u = units->trimmed(); !u.isEmpty() && !NamesAUnit(u)) {
        Add(kNotAUnit, {row, kUnitsColumn, u, {}}, &rowOdd);
        units->clear();
    } else if (ReadsAsCode(u)) {
        Add(kCodeUnits, {row, kUnitsColumn, u, {}}, &rowOdd);
        units->clear();
    } else if (u.size() > kLibraryUnitsWidth) {
        *units = u.left(kLibraryUnitsWidth).trimmed();
        const bool named = !SpellsOutAUnit(u);
        odd_[kLongUnits].push_back({row, kUnitsColumn, u, *units, named});
        if (named) {
            ++names_;
            rowOdd = true;
        }
    }
    const QString d = description.trimmed();
    const Odd here{row, descriptionColumn, description, {}};
    if (descriptionColumn >= kFirstCodeColumn)
        Add(kInCodes, here, &rowOdd);
    else if (IsBareNumber(d))
        Add(kNumber, here, &rowOdd);
    else if (!HasLetter(d))
        Add(kNoWords, here, &rowOdd);
    else if (IsLabel(d))
        Add(kLabel, here, &rowOdd);
    else if (IsPathOrAddress(d))
        Add(kPath, here, &rowOdd);
    if (rowOdd) ++oddRows_;
}

void RowCheck::CheckOthers(int row, int codeColumn, const QString& code, const std::array<QString, 2>& left) {
    codes_.push_back({row, codeColumn, code.trimmed(), {}});
    for (size_t c = 0; c < left.size(); ++c)
        if (HoldsWords(left[c]) && left_[c].rows++ == 0) left_[c].first = {row, int(c) + 1, left[c], {}};
}

bool RowCheck::HeadingRow(int row, int level, int codeColumn, const QString& code,
                          const std::vector<std::pair<int, QString>>& texts) {
    if (PhraseOfWords(code)) {
        heading_ = Odd{row, codeColumn, code.trimmed(), {}};
        headingLevel_ = level;
    }
    const bool wordsOnly = !texts.empty() && std::all_of(texts.begin(), texts.end(),
                                                         [](const auto& t) { return WordsOnly(t.second); });
    const auto units =
        std::find_if(texts.begin(), texts.end(), [](const auto& t) { return t.first == kUnitsColumn; });
    // Units longer than a library's hold that name no measure: a heading's text ("SEAMLESS/WELDED"); short
    // words ("LS", "Lot") are units.
    const bool noMeasure =
        units != texts.end() && units->second.size() > kLibraryUnitsWidth && !SpellsOutAUnit(units->second);
    if (!wordsOnly || (!noMeasure && !heading_)) return false;
    QStringList cells;
    for (const auto& [column, text] : texts)
        cells << CellText(row, column, text);
    odd_[kHeadingRow].push_back({row, kFirstDescriptionColumn, cells.join(QStringLiteral(", ")), {}});
    ++rows_;
    ++oddRows_;
    return true;
}

void RowCheck::CheckCarried(int row, int level, const QString& code) {
    if (!heading_) return;
    if (level <= headingLevel_) {
        heading_.reset();
        return;
    }
    if (code.startsWith(heading_->text))
        carried_.push_back(
            {row, heading_->column, code, CellText(heading_->row, heading_->column, heading_->text)});
}

void RowCheck::Finish() {
    // The code's column holds a heading, not the rows' codes: the sheet is of another layout.
    if (!carried_.empty()) {
        odd_[kCarried] = carried_;
        oddRows_ = rows_;
    }
    // Two rows or more, each with the one code, and that a text with letters: no library codes its rows so.
    const bool same = codes_.size() >= 2 && HasLetter(codes_.front().text) &&
                      std::all_of(codes_.begin(), codes_.end(),
                                  [&](const Odd& o) { return o.text == codes_.front().text; });
    if (!same) return;
    odd_[kSameCode] = codes_;
    oddRows_ = rows_;
}

QStringList RowCheck::ColumnSentences() const {
    QStringList text;
    for (const LeftColumn& c : left_)
        if (c.rows * 2 > rows_)
            text << QStringLiteral("Column %1 holds text on %2 of %3 rows and is not read (%4).")
                        .arg(excel::ColumnLetters(c.first.column))
                        .arg(c.rows)
                        .arg(rows_)
                        .arg(CellText(c.first.row, c.first.column, c.first.text));
    return text;
}

void RowCheck::Add(Kind kind, const Odd& odd, bool* rowOdd) {
    odd_[kind].push_back(odd);
    *rowOdd = true;
}

bool RowCheck::OtherLayout() const {
    return names_ >= 2 || (oddRows_ >= 2 && oddRows_ * 2 > rows_) || (rows_ > 0 && oddRows_ == rows_);
}

QString RowCheck::Reason() const {
    QStringList text;
    for (const KindWords& words : Words()) {
        std::vector<Odd> odd;
        std::copy_if(odd_[words.kind].begin(), odd_[words.kind].end(), std::back_inserter(odd),
                     [&](const Odd& o) { return words.kind != kLongUnits || o.named; });
        if (!odd.empty()) text << Sentence(words, odd);
    }
    return (text + ColumnSentences()).join(u' ');
}

QStringList RowCheck::Notes() const {
    QStringList notes;
    for (const KindWords& words : Words())
        if (!odd_[words.kind].empty()) notes << Note(words, odd_[words.kind]);
    return notes + ColumnSentences();
}

// Each kind of odd row in words, in the order the reasons and notes give them.
const std::vector<RowCheck::KindWords>& RowCheck::Words() {
    // How a note names most rows: by the cell, with its text.
    const auto cell = [](const Odd& o) { return CellText(o.row, o.column, o.text); };
    static const std::vector<KindWords> words = {
        {kHeadingRow,
         [](const Odd& first, const QString&) {
             return "the first row holds words only, a second heading row (" + first.text + u')';
         },
         QStringLiteral("The first row holds words only, a second heading row, passed over: "),
         [](const Odd& o) { return QStringLiteral("row %1 (%2)").arg(o.row).arg(o.text); }},
        {kLongUnits,
         [](const Odd& first, const QString& row) {
             return QStringLiteral(
                        "the units in column C are longer than the %1 characters a library's units "
                        "hold (%2)")
                 .arg(kLibraryUnitsWidth)
                 .arg(row + namedlist::Quoted(first.text));
         },
         QStringLiteral("Units longer than the %1 characters a library's units hold, cut to fit: ")
             .arg(kLibraryUnitsWidth),
         [](const Odd& o) {
             return QStringLiteral("row %1, %2 kept as \"%3\"")
                 .arg(o.row)
                 .arg(namedlist::Quoted(o.text), o.kept);
         }},
        {kNumber,
         [](const Odd& first, const QString& row) {
             return QStringLiteral("the description is a bare number (%1)")
                 .arg(row + "column " + excel::ColumnLetters(first.column) + ": " +
                      namedlist::Quoted(first.text));
         },
         QStringLiteral("Descriptions that are bare numbers, imported as they stand: "),
         [](const Odd& o) {
             return QStringLiteral("row %1, column %2: ").arg(o.row).arg(excel::ColumnLetters(o.column)) +
                    namedlist::Quoted(o.text);
         }},
        {kNotAUnit,
         [](const Odd& first, const QString&) {
             return "the units in column C name no unit (" + CellText(first.row, first.column, first.text) +
                    u')';
         },
         QStringLiteral("Units that name no unit (a number, a price or a sign), left out: "), cell},
        {kCodeUnits,
         [](const Odd& first, const QString&) {
             return "the units in column C read as codes, letters and digits naming no measure (" +
                    CellText(first.row, first.column, first.text) + u')';
         },
         QStringLiteral("Units that read as codes (letters and digits naming no measure), left out: "), cell},
        {kNoWords,
         [](const Odd& first, const QString&) {
             return "the description holds no words (" + CellText(first.row, first.column, first.text) + u')';
         },
         QStringLiteral("Descriptions without a word (a date, a sign or a blank), imported as they stand: "),
         cell},
        {kPath,
         [](const Odd& first, const QString&) {
             return "the description is a file's path or an address (" +
                    CellText(first.row, first.column, first.text) + u')';
         },
         QStringLiteral(
             "Descriptions that are file paths or addresses (web or e-mail), imported as they stand: "),
         cell},
        {kLabel,
         [](const Odd& first, const QString&) {
             return "the description is a form's label, ending in \":\" (" +
                    CellText(first.row, first.column, first.text) + u')';
         },
         QStringLiteral("Descriptions that are a form's labels (ending in \":\"), imported as they stand: "),
         cell},
        {kInCodes,
         [](const Odd& first, const QString&) {
             return "the first text from column D on stands in the code's columns or after them (" +
                    CellText(first.row, first.column, first.text) + u')';
         },
         QStringLiteral(
             "Descriptions read from the code's columns (N to S) or after them, imported as they stand: "),
         cell},
        {kSameCode,
         [](const Odd& first, const QString&) {
             return "the code is the same text on every row, a column's heading carried down (" +
                    CellText(first.row, first.column, first.text) + u')';
         },
         QStringLiteral("Codes the same text on every row, imported as they stand: "), cell},
        {kCarried,
         [](const Odd& first, const QString& row) {
             return "the code carries down the heading " + first.kept + " of the first row (" + row +
                    namedlist::Quoted(first.text) + u')';
         },
         QStringLiteral("Codes that carry down the heading in the code's column of the first row: "),
         [](const Odd& o) { return QStringLiteral("row %1 ").arg(o.row) + namedlist::Quoted(o.text); }},
    };
    return words;
}

// "Rows 2 to 4: the description is a bare number (row 2, column D: "125.5")."
QString RowCheck::Sentence(const KindWords& words, const std::vector<Odd>& odd) {
    std::vector<int> rows;
    for (const Odd& o : odd)
        rows.push_back(o.row);
    // The first row's text, naming that row when the sentence names more than one.
    const QString row = odd.size() == 1 ? QString() : QStringLiteral("row %1, ").arg(odd.front().row);
    return namedlist::RowList(rows) + ": " + words.what(odd.front(), row) + u'.';
}

QString RowCheck::Note(const KindWords& words, const std::vector<Odd>& odd) {
    QStringList items;
    for (const Odd& o : odd)
        items << words.item(o);
    return words.head + namedlist::FirstNamed(items, kNamed, QStringLiteral("; ")) + u'.';
}

} // namespace xllib
