#include "platform/excel/WorkbookReader.h"

#include "platform/excel/XlsFormulaResults.h"
#include "platform/os/LimitedRead.h"
#include "platform/text/Pattern.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <freexl.h>
#include <pugixml.hpp>
#include <set>
#include <string_view>
#include <zip.h>

namespace excel {
namespace {

class ReadError : public std::runtime_error {
public:
    explicit ReadError(const QString& why) : std::runtime_error(why.toStdString()) {}
};

// What has been read of the workbook so far, against its limits: passing one ends the read with the reason.
class ReadBudget {
public:
    explicit ReadBudget(const WorkbookLimits& limits) : limits_(limits) {}

    // Before `bytes` more are unpacked from a part, or read from a file that is not packed.
    void Unpack(qint64 bytes, bool packed = true) {
        if (bytes > limits_.unpackedBytes - unpacked_)
            throw ReadError((packed ? "it unpacks to more than " : "it is larger than ") +
                            Megabytes(limits_.unpackedBytes));
        unpacked_ += bytes;
    }
    // As a part is unpacked: its tags and attributes so far, each a node when the part is parsed.
    void Nodes(qint64 nodes, const QString& part) const {
        if (nodes > limits_.partNodes)
            throw ReadError("its part " + part + " holds more than " + Count(limits_.partNodes) +
                            " XML tags and attributes");
    }
    // Before `n` more cells, widths, heights, merges or breaks are kept.
    void Keep(qint64 n) {
        if (n > limits_.cells - kept_)
            throw ReadError("it holds more than " + Count(limits_.cells) + " cells");
        kept_ += n;
    }
    // The cells an .xls sheet may declare: FreeXL sets memory aside for each, held or not, and a sparse sheet
    // declares many times the cells it holds.
    qint64 DeclaredCells() const { return 16 * limits_.cells; }
    // Before `n` shared strings are kept.
    void SharedStrings(qint64 n) {
        if (n > limits_.sharedStrings - shared_)
            throw ReadError("it holds more than " + Count(limits_.sharedStrings) + " shared strings");
        shared_ += n;
    }

private:
    // "10,000,000" whatever the user's locale, as the rest of the message is English.
    static QString Count(qint64 n) { return QLocale(QLocale::English).toString(n); }
    static QString Megabytes(qint64 bytes) {
        return bytes >= (1 << 20) ? Count(bytes >> 20) + " MB" : Count(bytes) + " bytes";
    }

    WorkbookLimits limits_;
    qint64 unpacked_ = 0, kept_ = 0, shared_ = 0;
};

// ---- .xlsx

constexpr qsizetype kUnpackChunk = 1 << 20;

// The tags ("<") and attributes ("=") of XML text: no parse makes more nodes than these.
qint64 CountNodes(const char* p, qint64 n) {
    qint64 count = 0;
    for (qint64 i = 0; i < n; ++i)
        count += (p[i] == '<') + (p[i] == '=');
    return count;
}

class ZipFile {
public:
    explicit ZipFile(const QString& path) {
        int code = 0;
        zip_ = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
        if (!zip_) {
            zip_error_t e;
            zip_error_init_with_code(&e, code);
            const QString why = QString::fromUtf8(zip_error_strerror(&e));
            zip_error_fini(&e);
            throw ReadError("it is not a readable workbook (" + why + ")");
        }
    }
    ~ZipFile() {
        if (zip_) zip_discard(zip_);
    }
    ZipFile(const ZipFile&) = delete;
    ZipFile& operator=(const ZipFile&) = delete;

    bool Has(const QString& name) const { return zip_name_locate(zip_, name.toUtf8().constData(), 0) >= 0; }

    // The part unpacked: the size the file states (no more is read) charged to `budget` first, and the nodes
    // counted as they come, so that a part past a limit is refused before it is all unpacked.
    QByteArray Read(const QString& name, ReadBudget& budget) const {
        zip_stat_t st;
        if (zip_stat(zip_, name.toUtf8().constData(), 0, &st) != 0)
            throw ReadError("its part " + name + " is missing");
        if (!(st.valid & ZIP_STAT_SIZE)) throw ReadError("its part " + name + " has no size");
        budget.Unpack(qint64(std::min<zip_uint64_t>(st.size, zip_uint64_t(1) << 62)));
        const std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> f(
            zip_fopen(zip_, name.toUtf8().constData(), 0), zip_fclose);
        if (!f) throw ReadError("its part " + name + " cannot be opened");
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        qint64 nodes = 0;
        for (qsizetype at = 0; at < data.size();) {
            const qsizetype want = std::min<qsizetype>(kUnpackChunk, data.size() - at);
            const zip_int64_t got = zip_fread(f.get(), data.data() + at, zip_uint64_t(want));
            if (got <= 0) throw ReadError("its part " + name + " is damaged");
            nodes += CountNodes(data.constData() + at, got);
            budget.Nodes(nodes, name);
            at += qsizetype(got);
        }
        return data;
    }

private:
    zip_t* zip_ = nullptr;
};

// A text element that holds only blanks keeps them (a run " " between "50" and "100 mm").
pugi::xml_document ParseXml(const QByteArray& data, const QString& name) {
    pugi::xml_document doc;
    const auto result = doc.load_buffer(data.constData(), size_t(data.size()),
                                        pugi::parse_default | pugi::parse_ws_pcdata_single);
    // A shortage of memory says nothing of the part.
    if (result.status == pugi::status_out_of_memory) throw std::bad_alloc();
    if (!result)
        throw ReadError("its part " + name + " is not well-formed XML (" + QString(result.description()) +
                        ")");
    return doc;
}

pugi::xml_document ParseXml(const ZipFile& zip, const QString& name, ReadBudget& budget) {
    return ParseXml(zip.Read(name, budget), name);
}

QString Str(const char* s) {
    return QString::fromUtf8(s);
}

// A string's text with its escapes ("_x000D_" for a carriage return, "_x005F_" for "_") turned back into the
// characters they stand for.
QString Unescaped(const char* s) {
    QString text = Str(s);
    if (!text.contains(QLatin1String("_x"))) return text;
    static const text::Pattern escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype from = 0;
    for (auto it = escape.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += QStringView(text).mid(from, m.capturedStart() - from);
        out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        from = m.capturedEnd();
    }
    return out + text.mid(from);
}

// The text of a string item as a spreadsheet shows it: its <t>, then each run's <t>, blanks and all; the
// phonetic guides (<rPh>) are not shown.
QString ItemText(const pugi::xml_node& si) {
    QString s = Unescaped(si.child("t").text().get());
    for (auto r : si.children("r"))
        s += Unescaped(r.child("t").text().get());
    return s;
}

// The string items (<si>) of a shared-strings part, counted in its text: a part of millions of tiny items is
// refused before it is parsed and its strings are kept.
qint64 CountStringItems(const QByteArray& data) {
    qint64 count = 0;
    for (qsizetype at = data.indexOf("<si"); at >= 0; at = data.indexOf("<si", at + 3)) {
        const char next = at + 3 < data.size() ? data[at + 3] : '\0';
        count += next == '>' || next == '/' || next == ' ' || next == '\t' || next == '\r' || next == '\n';
    }
    return count;
}

QStringList ReadSharedStrings(const ZipFile& zip, const QString& name, ReadBudget& budget) {
    const QByteArray data = zip.Read(name, budget);
    const qint64 items = CountStringItems(data);
    budget.SharedStrings(items);
    const auto sst = ParseXml(data, name);
    QStringList shared;
    shared.reserve(qsizetype(items));
    for (auto si : sst.child("sst").children("si"))
        shared << ItemText(si);
    return shared;
}

QString ResolveTarget(const QString& base, const QString& target) {
    if (target.startsWith('/')) return target.mid(1);
    QString path = base + target;
    QStringList parts;
    for (const QString& p : path.split('/')) {
        if (p == "..") {
            if (!parts.isEmpty()) parts.removeLast();
        } else if (!p.isEmpty() && p != ".") {
            parts << p;
        }
    }
    return parts.join('/');
}

bool IsDateFormat(int id, const QString& code) {
    if ((id >= 14 && id <= 22) || (id >= 45 && id <= 47)) return true;
    if (code.isEmpty()) return false;
    QString c = code;
    c.remove(QRegularExpression("\\[[^\\]]*\\]|\"[^\"]*\"|\\\\."));
    return c.contains(QRegularExpression("[dDyY]")) ||
           c.contains(QRegularExpression("[hH].*[mM]|[mM].*[sS]"));
}

QString BuiltInFormat(int id) {
    switch (id) {
    case 0:
        return "General";
    case 1:
        return "0";
    case 2:
        return "0.00";
    case 3:
        return "#,##0";
    case 4:
        return "#,##0.00";
    case 9:
        return "0%";
    case 10:
        return "0.00%";
    case 14:
        return "dd/mm/yyyy";
    case 49:
        return "@";
    default:
        return QString("General");
    }
}

Line LineFromName(const QString& s) {
    if (s == "thin") return Line::Thin;
    if (s == "medium" || s == "mediumDashed" || s == "mediumDashDot") return Line::Medium;
    if (s == "thick") return Line::Thick;
    if (s == "double") return Line::Double;
    if (s == "hair" || s == "dotted" || s == "dashed") return Line::Hair;
    return Line::None;
}

Edge EdgeOf(Line line) {
    switch (line) {
    case Line::Thin:
        return {xlContinuous, xlThin};
    case Line::Medium:
        return {xlContinuous, xlMedium};
    case Line::Thick:
        return {xlContinuous, xlThick};
    case Line::Double:
        return {xlDouble, xlThick};
    case Line::Hair:
        return {xlContinuous, xlHairline};
    case Line::None:
        break;
    }
    return {};
}

struct Styles {
    std::vector<CellFormat> xfs;
    std::vector<bool> isDate;
};

Styles ReadStyles(const ZipFile& zip, const QString& name, ReadBudget& budget) {
    Styles st;
    if (name.isEmpty() || !zip.Has(name)) return st;
    const auto doc = ParseXml(zip, name, budget);
    const auto root = doc.child("styleSheet");
    std::map<int, QString> numFmts;
    for (auto n : root.child("numFmts").children("numFmt"))
        numFmts[n.attribute("numFmtId").as_int()] = Str(n.attribute("formatCode").value());
    std::vector<CellFormat> fonts;
    for (auto f : root.child("fonts").children("font")) {
        CellFormat cf;
        if (auto n = f.child("name")) cf.fontName = Str(n.attribute("val").value());
        if (auto s = f.child("sz")) cf.fontSize = s.attribute("val").as_double(10);
        cf.bold = f.child("b") && f.child("b").attribute("val").as_bool(true);
        cf.italic = f.child("i") && f.child("i").attribute("val").as_bool(true);
        cf.underline = f.child("u") && Str(f.child("u").attribute("val").value()) != "none";
        fonts.push_back(cf);
    }
    std::vector<std::array<Edge, kEdgeSlots>> borders;
    for (auto b : root.child("borders").children("border")) {
        std::array<Edge, kEdgeSlots> e{};
        const Line diag = LineFromName(Str(b.child("diagonal").attribute("style").value()));
        if (b.attribute("diagonalDown").as_bool()) e[0] = EdgeOf(diag);
        if (b.attribute("diagonalUp").as_bool()) e[1] = EdgeOf(diag);
        e[2] = EdgeOf(LineFromName(Str(b.child("left").attribute("style").value())));
        e[3] = EdgeOf(LineFromName(Str(b.child("top").attribute("style").value())));
        e[4] = EdgeOf(LineFromName(Str(b.child("bottom").attribute("style").value())));
        e[5] = EdgeOf(LineFromName(Str(b.child("right").attribute("style").value())));
        borders.push_back(e);
    }
    for (auto xf : root.child("cellXfs").children("xf")) {
        CellFormat cf;
        const size_t font = xf.attribute("fontId").as_uint();
        if (font < fonts.size()) cf = fonts[font];
        const size_t border = xf.attribute("borderId").as_uint();
        if (border < borders.size()) cf.edges = borders[border];
        const int numId = xf.attribute("numFmtId").as_int();
        cf.numberFormat = numFmts.count(numId) ? numFmts[numId] : BuiltInFormat(numId);
        if (auto a = xf.child("alignment")) {
            const QString h = Str(a.attribute("horizontal").value());
            cf.halign = h == "left" ? xlLeft : h == "center" ? xlCenter : h == "right" ? xlRight : xlGeneral;
            const QString v = Str(a.attribute("vertical").value());
            cf.valign = v == "top" ? xlTop : v == "center" ? xlCenter : xlBottom;
            cf.wrap = a.attribute("wrapText").as_bool();
            cf.shrink = a.attribute("shrinkToFit").as_bool();
            cf.indent = a.attribute("indent").as_int();
            cf.orientation = a.attribute("textRotation").as_int();
        }
        st.xfs.push_back(cf);
        st.isDate.push_back(IsDateFormat(numId, numFmts.count(numId) ? numFmts[numId] : QString()));
    }
    return st;
}

QDate SerialDate(double serial) {
    // Serial 1 is 1900-01-01 with the fictitious 1900-02-29 counted, so 60 and later are one day high.
    const QDate base(1899, 12, 30);
    const qint64 days = qint64(std::floor(serial));
    if (days < 1 || days > 2958465) return {};
    return days < 60 ? base.addDays(days + 1) : base.addDays(days);
}

// The file keeps a width with the cell's padding (5 pixels at 7 pixels a character); the sheet shows it
// without, to 2 decimals.
double StoredWidthToCharacters(double stored) {
    const double pixels = std::round(stored * 7);
    const double chars = pixels > 12 ? (pixels - 5) / 7 : pixels / 12;
    return std::round(chars * 100) / 100;
}

// "B12" → (12, 2); (0, 0) when not a cell.
std::pair<int, int> CellRef(const QString& ref) {
    const Area a = ParseArea(ref);
    if (!a.IsValid() || a.wholeRows || a.wholeColumns) return {0, 0};
    return {a.row1, a.col1};
}

// The same for a cell's own name, read from its bytes: every cell of a sheet names itself, mostly in the
// plain form ("B12"), which is read here without making a text; any other form is read as an address.
std::pair<int, int> CellRef(const char* ref) {
    int row = 0, column = 0, letters = 0, digits = 0;
    const char* p = ref;
    for (; (*p >= 'A' && *p <= 'Z') && letters < 3; ++p, ++letters)
        column = column * 26 + (*p - 'A' + 1);
    for (; (*p >= '0' && *p <= '9') && digits < 7; ++p, ++digits)
        row = row * 10 + (*p - '0');
    if (*p != 0 || letters == 0 || digits == 0 || column > kMaxColumns || row < 1 || row > kMaxRows)
        return CellRef(Str(ref));
    return {row, column};
}

void ReadSheetXml(const pugi::xml_document& doc, Worksheet& sheet, const QStringList& shared,
                  const Styles& st, ReadBudget& budget) {
    const auto ws = doc.child("worksheet");
    if (!ws) throw ReadError("a sheet part has no worksheet");
    for (auto col : ws.child("cols").children("col")) {
        if (!col.attribute("width")) continue;
        const int from = std::max(col.attribute("min").as_int(), 1);
        if (from > kMaxColumns) continue;
        const int to = std::min({col.attribute("max").as_int(), from + 255, kMaxColumns});
        if (to < from) continue;
        budget.Keep(to - from + 1);
        const double width = StoredWidthToCharacters(col.attribute("width").as_double());
        for (int c = from; c <= to; ++c)
            sheet.ColumnMap()[c].width = width;
    }
    int nextRow = 0;
    for (auto row : ws.child("sheetData").children("row")) {
        const int r = row.attribute("r") ? row.attribute("r").as_int() : nextRow + 1;
        if (r < 1 || r > kMaxRows)
            throw ReadError(QString("it holds a row numbered %1").arg(row.attribute("r").value()));
        nextRow = r;
        if (row.attribute("customHeight").as_bool() && row.attribute("ht")) {
            budget.Keep(1);
            sheet.RowMap()[r].height = row.attribute("ht").as_double();
        }
        int nextCol = 0;
        for (auto c : row.children("c")) {
            auto [cr, cc] = c.attribute("r") ? CellRef(c.attribute("r").value()) : std::pair{r, nextCol + 1};
            if (cr < 1) throw ReadError("it holds a cell named \"" + Str(c.attribute("r").value()) + "\"");
            nextCol = cc;
            budget.Keep(1);
            Cell& cell = sheet.At(cr, cc);
            const size_t s = c.attribute("s").as_uint();
            const bool isDate = s < st.isDate.size() && st.isDate[s];
            if (s < st.xfs.size()) sheet.SetFormat(cell, st.xfs[s]);
            // The type and the value are read from their bytes: a text is made only for a value that is one.
            const std::string_view type = c.attribute("t").value();
            const auto f = c.child("f");
            if (f && f.text()) cell.formula = "=" + Str(f.text().get());
            // A formula's result (a cell of type "str" is one, its formula shared or not) may be an error
            // stored as its text.
            const bool result = f || type == "str";
            const char* v = c.child("v").text().get();
            const QByteArrayView bytes(v);
            if (type == "s") {
                const int i = bytes.toInt();
                if (i >= 0 && i < shared.size())
                    cell.value = result ? FormulaTextResult(shared[i]) : QVariant(shared[i]);
            } else if (type == "inlineStr") {
                const QString text = ItemText(c.child("is"));
                cell.value = result ? FormulaTextResult(text) : QVariant(text);
            } else if (type == "str") {
                cell.value = FormulaTextResult(Str(v));
            } else if (type == "e") {
                cell.value = ErrorCellValue(Str(v));
            } else if (type == "b") {
                cell.value = std::string_view(v) == "1";
            } else if (!bytes.isEmpty()) {
                bool ok = false;
                const double d = bytes.toDouble(&ok);
                const QDate date = isDate && ok ? SerialDate(d) : QDate();
                cell.value = date.isValid() ? QVariant(date) : ok ? QVariant(d) : QVariant(Str(v));
            }
        }
    }
    for (auto m : ws.child("mergeCells").children("mergeCell")) {
        const Area a = ParseArea(Str(m.attribute("ref").value()));
        if (!a.IsValid()) continue;
        budget.Keep(1);
        sheet.Merges().push_back(a);
    }
    for (auto b : ws.child("rowBreaks").children("brk")) {
        if (b.attribute("id").as_int() <= 0) continue;
        budget.Keep(1);
        sheet.PageBreaks().push_back(b.attribute("id").as_int());
    }
    PageSetup& setup = sheet.GetPageSetup();
    if (auto ps = ws.child("pageSetup")) {
        setup.orientation =
            Str(ps.attribute("orientation").value()) == "landscape" ? xlLandscape : xlPortrait;
        setup.paperSize = ps.attribute("paperSize").as_int(9);
    }
    if (auto pm = ws.child("pageMargins")) {
        setup.leftMargin = pm.attribute("left").as_double() * 72;
        setup.rightMargin = pm.attribute("right").as_double() * 72;
        setup.topMargin = pm.attribute("top").as_double() * 72;
        setup.bottomMargin = pm.attribute("bottom").as_double() * 72;
        setup.headerMargin = pm.attribute("header").as_double() * 72;
        setup.footerMargin = pm.attribute("footer").as_double() * 72;
    }
    auto split = [](const QString& text, QString& l, QString& c, QString& r) {
        static const text::Pattern re("&([LCR])");
        QString* target = &c;
        int from = 0;
        auto it = re.globalMatch(text);
        while (it.hasNext()) {
            const auto m = it.next();
            *target += text.mid(from, m.capturedStart() - from);
            target = m.captured(1) == "L" ? &l : m.captured(1) == "C" ? &c : &r;
            from = int(m.capturedEnd());
        }
        *target += text.mid(from);
    };
    if (auto hf = ws.child("headerFooter")) {
        split(Str(hf.child("oddHeader").text().get()), setup.leftHeader, setup.centerHeader,
              setup.rightHeader);
        split(Str(hf.child("oddFooter").text().get()), setup.leftFooter, setup.centerFooter,
              setup.rightFooter);
    }
}

// An OpenDocument spreadsheet is a zip package too, named by its first part "mimetype" (a few dozen bytes).
bool IsOpenDocumentSpreadsheet(const ZipFile& zip, ReadBudget& budget) {
    return zip.Has("mimetype") && zip.Read("mimetype", budget)
                                      .trimmed()
                                      .startsWith("application/vnd.oasis.opendocument.spreadsheet");
}

std::unique_ptr<Workbook> ReadXlsx(const QString& path, ReadBudget& budget) {
    ZipFile zip(path);
    if (!zip.Has("xl/workbook.xml") && IsOpenDocumentSpreadsheet(zip, budget))
        throw ReadError("it is an OpenDocument spreadsheet (.ods), which is not read here; open it in the "
                        "spreadsheet program, save it as .xlsx and import that file");
    const auto book = ParseXml(zip, "xl/workbook.xml", budget);
    std::map<QString, QString> targets;
    std::set<QString> charts; // the relationships of chart sheets, which hold no cells
    QString stylesPart, sharedPart;
    if (zip.Has("xl/_rels/workbook.xml.rels")) {
        const auto rels = ParseXml(zip, "xl/_rels/workbook.xml.rels", budget);
        for (auto r : rels.child("Relationships").children("Relationship")) {
            const QString target = ResolveTarget("xl/", Str(r.attribute("Target").value()));
            const QString type = Str(r.attribute("Type").value());
            targets[Str(r.attribute("Id").value())] = target;
            if (type.endsWith("/chartsheet")) charts.insert(Str(r.attribute("Id").value()));
            if (type.endsWith("/styles"))
                stylesPart = target;
            else if (type.endsWith("/sharedStrings"))
                sharedPart = target;
        }
    }
    QStringList shared;
    if (!sharedPart.isEmpty() && zip.Has(sharedPart)) shared = ReadSharedStrings(zip, sharedPart, budget);
    const Styles styles = ReadStyles(zip, stylesPart, budget);
    auto result = std::make_unique<Workbook>();
    const auto sheets = book.child("workbook").child("sheets");
    for (auto s : sheets.children("sheet")) {
        const QString id = Str(s.attribute("r:id").value());
        if (!targets.count(id))
            throw ReadError("the sheet \"" + Str(s.attribute("name").value()) + "\" has no part");
        // The worksheets are the workbook's sheets as a bill or a library is read from them, counted alike
        // in .xls and .xlsx.
        if (charts.count(id)) continue;
        Worksheet* sheet = result->AppendSheet(Str(s.attribute("name").value()));
        const auto doc = ParseXml(zip, targets[id], budget);
        ReadSheetXml(doc, *sheet, shared, styles, budget);
    }
    if (result->Count() == 0) throw ReadError("it holds no sheet");
    return result;
}

// ---- .xls

struct XlsHandle {
    const void* h = nullptr;
    ~XlsHandle() {
        if (h) freexl_close(h);
    }
};

using FormulaResults = std::map<QString, std::vector<FormulaResult>>;

QByteArray XlsFileBytes(const QString& path, ReadBudget& budget) {
    QFile f;
    QString why;
    if (!os::OpenForReading(f, path, &why)) throw ReadError("it cannot be opened (" + why + ")");
    budget.Unpack(f.size(), false);
    return f.read(f.size());
}

// The file's records checked and its formula results read, before FreeXL sees the file (it trusts the
// lengths inside records).
FormulaResults CheckedFormulaResults(const QByteArray& bytes, ReadBudget& budget) {
    QString why;
    auto results = ReadXlsFormulaResults(bytes, &why, budget.DeclaredCells());
    if (!results) throw ReadError("it is not a readable workbook (" + why + ")");
    return std::move(*results);
}

// Puts the values in the cells of the sheet that hold none yet.
void AddValues(const std::vector<FormulaResult>& values, Worksheet& sheet, ReadBudget& budget) {
    for (const FormulaResult& r : values) {
        if (r.row > kMaxRows || r.column > kMaxColumns) continue;
        if (const Cell* held = sheet.Find(r.row, r.column); held && held->value.isValid()) continue;
        budget.Keep(1);
        Cell& cell = sheet.At(r.row, r.column);
        QDate date;
        if (r.value.typeId() == QMetaType::Double && IsDateFormat(r.formatId, r.formatCode))
            date = SerialDate(r.value.toDouble());
        cell.value = date.isValid() ? QVariant(date) : r.value;
    }
}

// Fills the formula cells that FreeXL left empty with their cached results.
void AddFormulaResults(const FormulaResults& results, Workbook& book, ReadBudget& budget) {
    for (int i = 1; i <= book.Count(); ++i) {
        Worksheet* sheet = book.Sheet(i);
        if (const auto it = results.find(sheet->Name()); it != results.end())
            AddValues(it->second, *sheet, budget);
    }
}

// A workbook stream that passed our checks and that the .xls library still refuses: the spreadsheet program
// reads more forms of the older format than this reader does, and its .xlsx this reader reads whole.
[[noreturn]] void RefusedXls(const QString& detail) {
    throw ReadError("its older .xls form could not be read here (" + detail +
                    "); open it in the spreadsheet program, save it as .xlsx and import that file");
}

// The values of the workbook's cells read by our own walk of its records, without their formats: the route
// for a sound workbook that FreeXL gives up on.
std::unique_ptr<Workbook> XlsValues(const QByteArray& bytes, ReadBudget& budget) {
    QString why;
    const auto sheets = ReadXlsCellValues(bytes, &why, budget.DeclaredCells());
    if (!sheets || sheets->empty()) RefusedXls(sheets ? QStringLiteral("no worksheet found") : why);
    auto result = std::make_unique<Workbook>();
    for (const auto& [name, values] : *sheets)
        AddValues(values, *result->AppendSheet(name), budget);
    return result;
}

std::unique_ptr<Workbook> ReadXls(const QString& path, ReadBudget& budget) {
    const QByteArray bytes = XlsFileBytes(path, budget);
    const FormulaResults formulas = CheckedFormulaResults(bytes, budget);
    XlsHandle x;
    // FreeXL gives up on some sound workbooks: one with a chart sheet opens "OK" without a handle.
    const int rc = freexl_open(QFile::encodeName(path).constData(), &x.h);
    unsigned int count = 0;
    if (rc != FREEXL_OK || !x.h || freexl_get_info(x.h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK ||
        count == 0)
        return XlsValues(bytes, budget);
    auto result = std::make_unique<Workbook>();
    for (unsigned short i = 0; i < count; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(x.h, i, &name) != FREEXL_OK ||
            freexl_select_active_worksheet(x.h, i) != FREEXL_OK)
            throw ReadError(QString("its sheet %1 cannot be read").arg(i + 1));
        Worksheet* sheet = result->AppendSheet(name ? Str(name) : QString("Sheet%1").arg(i + 1));
        unsigned int rows = 0;
        unsigned short cols = 0;
        if (freexl_worksheet_dimensions(x.h, &rows, &cols) != FREEXL_OK)
            throw ReadError("the size of the sheet \"" + sheet->Name() + "\" cannot be read");
        for (unsigned int r = 0; r < rows && r < unsigned(kMaxRows); ++r)
            for (unsigned short c = 0; c < cols && c < kMaxColumns; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(x.h, r, c, &v) != FREEXL_OK)
                    throw ReadError(QString("its cell %1 cannot be read").arg(CellName(int(r) + 1, c + 1)));
                QVariant value;
                switch (v.type) {
                case FREEXL_CELL_INT:
                    value = double(v.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    value = v.value.double_value;
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    value = Str(v.value.text_value);
                    break;
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                    value = QDate::fromString(Str(v.value.text_value).left(10), "yyyy-MM-dd");
                    break;
                case FREEXL_CELL_TIME:
                    value = Str(v.value.text_value);
                    break;
                default:
                    continue;
                }
                budget.Keep(1);
                sheet->At(int(r) + 1, c + 1).value = value;
            }
    }
    AddFormulaResults(formulas, *result, budget);
    return result;
}

bool LooksLikeZip(const QString& path) {
    QFile f;
    QString why;
    if (!os::OpenForReading(f, path, &why)) return false;
    return f.read(4) == QByteArray("PK\x03\x04", 4);
}

} // namespace

WorkbookLimits LimitsForFileSize(const WorkbookLimits& limits, qint64 bytes) {
    const qint64 b = std::max<qint64>(bytes, 0);
    WorkbookLimits l;
    l.unpackedBytes = std::min(limits.unpackedBytes, std::max(qint64(8) << 20, 100 * b));
    l.partNodes = std::min(limits.partNodes, std::max<qint64>(500'000, 40 * b));
    l.cells = std::min(limits.cells, std::max<qint64>(250'000, 4 * b));
    l.sharedStrings = std::min(limits.sharedStrings, std::max<qint64>(100'000, 2 * b));
    return l;
}

std::unique_ptr<Workbook> OpenWorkbook(const QString& path, QString* error, const WorkbookLimits& limits) {
    auto fail = [&](const QString& why) -> std::unique_ptr<Workbook> {
        if (error) *error = "The workbook " + path + " cannot be read: " + why + ".";
        return nullptr;
    };
    if (!QFileInfo::exists(path)) return fail("the file is not there");
    // The libraries below open the file by its name: a pipe or device is refused before they wait on it.
    if (QString why; !os::IsReadableFile(path, &why)) return fail(why);
    // A file of no bytes holds no workbook of either form.
    if (QFileInfo(path).size() == 0) return fail("the file is empty");
    try {
        ReadBudget budget(LimitsForFileSize(limits, QFileInfo(path).size()));
        auto book = LooksLikeZip(path) ? ReadXlsx(path, budget) : ReadXls(path, budget);
        book->SetReadOnly(true);
        book->SetPath(path);
        book->SetActiveSheet(book->Sheet(1));
        return book;
    } catch (const ReadError& e) {
        return fail(QString::fromStdString(e.what()));
    } catch (const ExcelError& e) {
        return fail(e.Reason());
    } catch (const std::bad_alloc&) {
        return fail(os::OutOfMemoryReason());
    }
}

} // namespace excel
