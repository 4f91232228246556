#include "report/CiteExport.h"

#include "calc/ItemAmount.h"
#include "platform/vb/Vb.h"
#include "report/ReportRunState.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Stands for a "~" of a text inside a marked line, so that the marks alone delimit the fields.
constexpr QChar kTextTilde(0xE07E);

qsizetype SkipCiteBlanks(const QString& text, qsizetype at) {
    while (at < text.size() && text.at(at) == u' ')
        ++at;
    return at;
}

// Where GetTextSection ends the section that starts at `start` (a character other than a blank); blanks it
// ends with are left out.
qsizetype LongestSectionEnd(const QString& text, qsizetype start) {
    if (text.size() - start < kCiteDescriptionWidth) return text.size();
    for (qsizetype p = start + kCiteDescriptionWidth - 1; p > start; --p) {
        if (text.at(p) != u' ') continue;
        while (text.at(p - 1) == u' ')
            --p;
        return p;
    }
    return start + kCiteDescriptionWidth;
}

// The ends a section starting at `start` may have, the preferred first: GetTextSection's, then every
// earlier end of a word, and with `cutWords` every character within the width.
std::vector<qsizetype> SectionEnds(const QString& text, qsizetype start, bool cutWords) {
    const qsizetype longest = LongestSectionEnd(text, start);
    std::vector<qsizetype> ends{longest};
    for (qsizetype e = std::min(text.size(), start + kCiteDescriptionWidth); e > start; --e) {
        if (e == longest || text.at(e - 1) == u' ') continue;
        if (cutWords || e == text.size() || text.at(e) == u' ') ends.push_back(e);
    }
    return ends;
}

// A record that a reader takes back as part of the item: the first holds no end marker, a later one more
// than two characters.
bool SectionReadsBack(QStringView section, bool first) {
    return first ? !section.contains(QLatin1String(kCiteEndMarker)) : section.size() > 2;
}

// The sections of `text` (ending in a character other than a blank), each the first of its preferred ends
// from which the rest can still be split so that every record reads back; empty when there is no such
// split.
QStringList PlanSections(const QString& text, bool cutWords) {
    const qsizetype n = text.size();
    const qsizetype first = SkipCiteBlanks(text, 0);
    // end[i]: where the section starting at i ends in a split of the rest that reads back; 0 for none.
    std::vector<qsizetype> end(size_t(n) + 1, 0);
    end[size_t(n)] = n;
    for (qsizetype i = n - 1; i >= first; --i) {
        if (text.at(i) == u' ') continue;
        for (const qsizetype e : SectionEnds(text, i, cutWords)) {
            if (end[size_t(SkipCiteBlanks(text, e))] == 0) continue;
            if (!SectionReadsBack(QStringView(text).sliced(i, e - i), i == first)) continue;
            end[size_t(i)] = e;
            break;
        }
    }
    QStringList sections;
    if (first == n || end[size_t(first)] == 0) return sections;
    for (qsizetype i = first; i < n; i = SkipCiteBlanks(text, end[size_t(i)]))
        sections << text.mid(i, end[size_t(i)] - i);
    return sections;
}

} // namespace

QString CiteBlankRecord() {
    return QString(kCiteRecordWidth, u' ');
}

namespace {

// Whether Windows-1252 carries the character (its unassigned bytes, which stand for control codes, not).
bool InCodePage(QChar c) {
    if (c.unicode() < 0x80) return true;
    if (c.unicode() <= 0x9F) return false;
    return vb::ToAnsi(QStringView(&c, 1)) != "?";
}

// Closest forms that the compatibility decomposition does not give.
QString ClosestByTable(char32_t c) {
    static const std::pair<char32_t, const char*> kClosest[] = {
        {0x2010, "-"},  {0x2011, "-"},  {0x2012, "-"},  {0x2015, "-"}, {0x2043, "-"},   {0x2212, "-"},
        {0x2032, "'"},  {0x2033, "\""}, {0x2044, "/"},  {0x2215, "/"}, {0x2264, "<="},  {0x2265, ">="},
        {0x2260, "<>"}, {0x2190, "<-"}, {0x2192, "->"}, {0x0131, "i"}, {0x0141, "L"},   {0x0142, "l"},
        {0x0110, "D"},  {0x0111, "d"},  {0x0126, "H"},  {0x0127, "h"}, {0x03BC, "\xB5"}};
    for (const auto& [from, to] : kClosest)
        if (from == c) return QString::fromLatin1(to);
    return {};
}

bool IsMark(QChar::Category k) {
    return k == QChar::Mark_NonSpacing || k == QChar::Mark_SpacingCombining || k == QChar::Mark_Enclosing;
}

// The character's closest form in the code page: by the table, else its compatibility decomposition
// without accents when the code page carries all of that; empty when there is none.
QString Closest(char32_t c) {
    if (QString table = ClosestByTable(c); !table.isEmpty()) return table;
    const QString decomposed = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KD);
    QString kept;
    for (const QChar d : decomposed) {
        if (IsMark(d.category())) continue;
        if (d.unicode() < 0x20 || !InCodePage(d)) return {};
        kept += d;
    }
    return kept;
}

} // namespace

CiteCarried CiteCarry(const QString& text) {
    const auto plain = [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; };
    if (std::all_of(text.cbegin(), text.cend(), plain)) return {text, CiteCarried::Same};
    CiteCarried out;
    out.text.reserve(text.size());
    const auto changed = [&out](CiteCarried::Fit fit) { out.fit = std::max(out.fit, fit); };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F)) {
            out.text += u' ';
            continue;
        }
        if (InCodePage(c) && !c.isSurrogate()) {
            out.text += c;
            continue;
        }
        char32_t code = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            code = QChar::surrogateToUcs4(c, text.at(++i));
        // Invisible marks (a zero-width space, a direction mark) and accents standing alone (the letter
        // before them is written) carry nothing to write.
        if (QChar::category(code) == QChar::Other_Format || IsMark(QChar::category(code))) {
            changed(CiteCarried::Closest);
            continue;
        }
        const QString closest = c.isSurrogate() && code == c.unicode() ? QString() : Closest(code);
        out.text += closest.isEmpty() ? QStringLiteral("?") : closest;
        changed(closest.isEmpty() ? CiteCarried::Lost : CiteCarried::Closest);
    }
    return out;
}

QString CiteText(const QString& text) {
    return CiteCarry(text).text;
}

namespace {

// The Latin spelling of a lower-case Cyrillic letter (U+0430 to U+045F, and U+0491) or Greek one (U+03B1
// to U+03C9); null for another character.
const char* LatinSpelling(char32_t c) {
    static const char* const kCyrillic[] = {
        "a", "b", "v",  "g",  "d",  "e",  "zh", "z",  "i",  "y",    "k",  "l", "m",  "n", "o",  "p",
        "r", "s", "t",  "u",  "f",  "kh", "ts", "ch", "sh", "shch", "",   "y", "",   "e", "yu", "ya",
        "e", "e", "dj", "gj", "ye", "dz", "i",  "yi", "j",  "lj",   "nj", "c", "kj", "i", "u",  "dz"};
    static const char* const kGreek[] = {"a", "v", "g", "d", "e", "z", "i", "th", "i", "k",  "l",  "m", "n",
                                         "x", "o", "p", "r", "s", "s", "t", "y",  "f", "ch", "ps", "o"};
    if (c >= 0x0430 && c <= 0x045F) return kCyrillic[c - 0x0430];
    if (c == 0x0491) return "g";
    if (c >= 0x03B1 && c <= 0x03C9) return kGreek[c - 0x03B1];
    return nullptr;
}

// The Latin spelling of a Cyrillic or Greek letter of either case; none for another character.
std::optional<QString> Transliterated(char32_t c) {
    char32_t letter = c;
    // An accented letter the table lacks ("ά") is spelt as its letter without the accent.
    if (!LatinSpelling(QChar::toLower(c)))
        letter = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_D).toUcs4().value(0, c);
    const char32_t lower = QChar::toLower(letter);
    const char* spelling = LatinSpelling(lower);
    if (!spelling) return std::nullopt;
    QString text = QString::fromLatin1(spelling);
    if (lower != letter && !text.isEmpty()) text[0] = text[0].toUpper();
    return text;
}

} // namespace

CiteCarried CiteFileNameText(const QString& name) {
    CiteCarried out;
    for (const char32_t c : name.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        const CiteCarried carried = CiteCarry(one);
        if (carried.fit == CiteCarried::Same) {
            out.text += carried.text;
            continue;
        }
        out.fit = CiteCarried::Closest;
        if (const std::optional<QString> latin = Transliterated(c))
            out.text += *latin;
        else
            out.text += carried.fit == CiteCarried::Lost ? QStringLiteral("_") : carried.text;
    }
    return out;
}

QString CiteUnits(const QString& units) {
    QString text = vb::Trim(CiteText(units));
    if (text.size() <= kCiteUnitsWidth) return text;
    text.remove(u' ');
    return text.left(kCiteUnitsWidth);
}

QString CiteStoredNumber(const QString& stored, std::optional<double> value) {
    const QString text = vb::Trim(stored);
    double number = 0;
    if (vb::ParseStoredNumber(text, &number) && !text.contains(u'e', Qt::CaseInsensitive)) {
        QString dotted = text;
        for (QChar& c : dotted)
            if (vb::LocaleDecimalSeparators().contains(c)) c = u'.';
        return dotted;
    }
    if (value && vb::FitsPlainDecimal(*value)) return vb::PlainDecimal(*value);
    return text;
}

void PutAtColumn(QString& line, int column, const QString& value, int width) {
    const qsizetype from = column - 1;
    if (from < 0 || from >= line.size()) return;
    QString text = CiteText(value);
    if (width >= 0 && text.size() > width) text.truncate(width);
    const qsizetype n = std::min(text.size(), line.size() - from);
    line.replace(from, n, text.left(n));
}

QString GetTextSection(QString& sText, int& iWidth) {
    sText = vb::Trim(sText);
    if (iWidth <= 0) return QString();
    if (sText.size() < iWidth) return sText;
    for (int p = iWidth; p >= 1; --p) {
        if (sText.at(p - 1) == u' ') {
            sText.truncate(p - 1);
            iWidth = p - 1;
            return sText;
        }
    }
    return sText.left(iWidth);
}

QStringList CiteDescriptionSections(const QString& description) {
    const QString text = CiteText(QString(description).replace(QLatin1String("\r\n"), QLatin1String(" ")));
    if (text.size() <= kCiteDescriptionWidth && !text.contains(QLatin1String(kCiteEndMarker))) return {text};
    // Blanks at the end carry nothing and would only make an empty last record.
    const QString words = vb::RTrim(text);
    if (QStringList sections = PlanSections(words, false); !sections.isEmpty()) return sections;
    // Only words too long for a record in front of a short last word come here.
    return PlanSections(words, true);
}

namespace {

bool SameCiteNumber(double a, double b) {
    return a == b || QString::number(a, 'g', 15) == QString::number(b, 'g', 15);
}

// The figure to as many decimals as `width` characters leave room for beside its whole part, without the
// noughts it would end in; none when the whole part does not fit.
std::optional<QString> FigureRoundedToWidth(double value, int width) {
    const qsizetype whole = QString::number(value, 'f', 0).size();
    for (int places = std::max(0, width - int(whole) - 1); places >= 0; --places) {
        QString text = QString::number(value, 'f', places);
        // Rounding may carry into a digit more (9999.999996 to "10000.00000").
        if (text.size() > width) continue;
        if (text.contains(u'.')) {
            while (text.endsWith(u'0'))
                text.chop(1);
            if (text.endsWith(u'.')) text.chop(1);
        }
        if (text == QLatin1String("-0")) text = QStringLiteral("0");
        return text;
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> CiteFigureText(const CiteFigure& figure, int width) {
    const QString stored = CiteText(figure.stored);
    // The reader takes the field up to its first blank.
    // An exponent ("1e-05") is no number to another program's reader, nor to a dimension's evaluator.
    const bool whole = stored.size() <= width && !stored.contains(u' ') &&
                       !(figure.value && stored.contains(u'e', Qt::CaseInsensitive));
    if (!figure.value) return whole ? std::optional<QString>(stored) : std::nullopt;
    const double value = *figure.value;
    if (whole && SameCiteNumber(vb::Val(stored), value)) return stored;
    if (!std::isfinite(value)) return std::nullopt;
    for (int places = 0; places <= 15; ++places) {
        const QString text = QString::number(value, 'f', places);
        if (text.size() > width) break;
        if (SameCiteNumber(vb::Val(text), value)) return text;
    }
    return FigureRoundedToWidth(value, width);
}

QString CiteFileName(const QString& chosen) {
    if (chosen.isEmpty() || chosen.endsWith(QLatin1String("ebq"))) return chosen;
    const qsizetype slash = chosen.lastIndexOf(u'/');
    const qsizetype dot = chosen.lastIndexOf(u'.');
    if (dot > slash + 1) return chosen.left(dot) + QStringLiteral(".ebq");
    return chosen + QStringLiteral(".ebq");
}

QString CiteNumber(double value) {
    return vb::PlainDecimal(value);
}

QString TextFileField(const QString& text) {
    return u'~' + QString(text).replace(u'~', kTextTilde) + u'~';
}

QString TextFileLine(const QString& marked) {
    // The marks alternate: "~" opens a field and the next "~" closes it.
    const QStringList parts = marked.split(u'~');
    QStringList fields;
    for (qsizetype i = 1; i < parts.size(); i += 2) {
        QString field = parts.at(i);
        field.replace(kTextTilde, u'~').replace(QLatin1String("\""), QLatin1String("\"\""));
        fields << u'"' + field + u'"';
    }
    return fields.join(u',');
}

void ReportRunState::CiteOut(const QString& strType, const clsItem& cItem) {
    if (strType != QLatin1String("Text")) return;
    NoteCiteText(cItem.Description().toString(), CiteItemName());
    const QStringList sections = CiteDescriptionSections(cItem.Description().toString());
    for (qsizetype i = 0; i < sections.size(); ++i) {
        PutAtColumn(ExportLine, kCiteDescriptionColumn, sections.at(i));
        if (i + 1 == sections.size()) break;
        // An earlier section is a record of its own; the item's other fields go into the last one.
        CiteRecord(ExportLine);
        ExportLine = CiteBlankRecord();
    }
}

void ReportRunState::CiteRecord(const QString& line) {
    CiteHeld << line;
}

void ReportRunState::CiteRelease() {
    for (const QString& line : std::as_const(CiteHeld))
        WriteExportLine(line);
    CiteHeld.clear();
}

int CiteRateWidth(const QString& record) {
    return vb::Trim(record.mid(kCiteGrossColumn - 1)).isEmpty() ? kCiteRateWidth : kCiteRateWidthBeforeGross;
}

void ReportRunState::PlaceCiteQuantity(const CiteFigure& quantity, const QString& stored) {
    // A text that is no number (the run has said so) goes in as it stands when it fits.
    const std::optional<QString> text = quantity.value ? CiteFigureText(quantity, kCiteQuantityWidth)
                                        : quantity.stored.size() <= kCiteQuantityWidth
                                            ? std::optional<QString>(quantity.stored)
                                            : std::nullopt;
    if (!text) {
        CiteRefusedQuantities << CiteItemName() + ": " + vb::Trim(stored);
        return;
    }
    PutAtColumn(ExportLine, kCiteQuantityColumn, text->rightJustified(kCiteQuantityWidth, u' '));
    if (!quantity.value || SameCiteNumber(vb::Val(*text), *quantity.value)) return;
    // Named whether or not the money moves: the quantity itself is not the bill's.
    const QString units = CurrentItem.Units().toString();
    CiteQuantityWritten = itemamount::PricedQuantity(vb::Val(*text), units);
    CiteRoundedFigures.push_back(
        {CiteItemName() + ": quantity " + vb::Trim(stored) + " written as " + *text,
         itemamount::AmountMoved(itemamount::PricedQuantity(*quantity.value, units), *CiteQuantityWritten,
                                 itemamount::StoredNumber(CurrentItem.RateVal()))});
}

void ReportRunState::PlaceCiteRate() {
    const std::optional<double> quantity = std::exchange(CiteQuantityWritten, std::nullopt);
    if (!CitePendingRate) return;
    const std::optional<QString> text = CiteFigureText(*CitePendingRate, CiteRateWidth(ExportLine));
    if (!text) {
        CiteRefusedRates << CiteItemName() + ": " + CitePendingRate->stored;
    } else {
        PutAtColumn(ExportLine, kCiteRateColumn, *text);
        if (CitePendingRate->value) NoteCiteRateRounded(*text, quantity);
    }
    CitePendingRate.reset();
}

void ReportRunState::NoteCiteRateRounded(const QString& written, std::optional<double> quantityWritten) {
    const double rate = *CitePendingRate->value;
    if (SameCiteNumber(vb::Val(written), rate)) return;
    // The item's amount at the quantity the file holds, as the bill's rate and the rate written give it: with
    // what a quantity cut moved, the file's amount less the bill's.
    const double quantity = quantityWritten.value_or(itemamount::StoredNumber(CurrentItem.ActualQuantity()));
    const double moved =
        itemamount::AmountMoved(itemamount::StoredNumber(CurrentItem.RateVal()), vb::Val(written), quantity);
    if (moved == 0) return;
    CiteRoundedFigures.push_back(
        {CiteItemName() + ": rate " + vb::Trim(CitePendingRate->stored) + " written as " + written, moved});
}

void ReportRunState::NoteCiteUnits(const QString& units, const QString& written) {
    if (written == vb::Trim(CiteText(units))) return;
    const QString item = CiteItemName();
    const auto same = [&](const CiteShortenedUnit& u) { return u.units == vb::Trim(units); };
    auto it = std::find_if(CiteShortenedUnits.begin(), CiteShortenedUnits.end(), same);
    if (it == CiteShortenedUnits.end()) {
        CiteShortenedUnits.push_back(CiteShortenedUnit{vb::Trim(units), written, {}});
        it = std::prev(CiteShortenedUnits.end());
    }
    if (!it->items.contains(item)) it->items << item;
}

QString ReportRunState::CiteItemName() const {
    const QString description = vb::Trim(CurrentItem.Description().toString()).simplified();
    return CurrentItem.PrimaryCode().toString() + " \"" + description.left(40) + "\"";
}

void ReportRunState::NoteCiteText(const QString& text, const QString& owner) {
    const CiteCarried::Fit fit = CiteCarry(text).fit;
    QStringList& list = fit == CiteCarried::Lost ? CiteUncarriedTexts : CiteClosestTexts;
    if (fit != CiteCarried::Same && (list.isEmpty() || list.last() != owner)) list << owner;
}
