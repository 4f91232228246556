#pragma once
// A minimal reader of a workbook's first sheet on libzip and pugixml, knowing nothing of the program's own
// reader: the floors of the workbook imports read with it.

#include "support/BenchSupport.h"

#include <QFile>
#include <QString>

#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>
#include <zip.h>

namespace bench {

// One member of the archive, whole.
inline std::string ZipMember(zip_t* zip, const char* name) {
    zip_stat_t st;
    zip_file_t* f = zip_stat(zip, name, 0, &st) == 0 ? zip_fopen(zip, name, 0) : nullptr;
    if (!f) Die(QStringLiteral("no %1 in the workbook").arg(name));
    std::string out(size_t(st.size), '\0');
    if (zip_fread(f, out.data(), st.size) != zip_int64_t(st.size)) Die("cannot read the workbook");
    zip_fclose(f);
    return out;
}

// A cell's text: its shared string, its inline string or its value.
inline std::string CellText(const pugi::xml_node& c, const std::vector<std::string>& shared) {
    const std::string_view type = c.attribute("t").value();
    if (type == "s") return shared[size_t(c.child("v").text().as_ullong())];
    if (type == "inlineStr") return c.child("is").child("t").text().get();
    return c.child("v").text().get();
}

// Column number (1 = A) of a reference such as "C12".
inline int ColumnOf(const char* ref) {
    int col = 0;
    for (; *ref >= 'A' && *ref <= 'Z'; ++ref)
        col = col * 26 + (*ref - 'A' + 1);
    return col;
}

// The first sheet's rows below the heading, columns 1 to `columns` as texts, read with libzip and pugixml
// alone.
inline std::vector<std::vector<std::string>> ReadPlainSheet(const QString& book, int columns) {
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(book).constData(), ZIP_RDONLY, &error);
    if (!zip) Die("cannot open " + book);
    std::vector<std::string> shared;
    pugi::xml_document doc;
    if (zip_name_locate(zip, "xl/sharedStrings.xml", 0) >= 0) {
        const std::string xml = ZipMember(zip, "xl/sharedStrings.xml");
        if (!doc.load_buffer(xml.data(), xml.size())) Die("the shared strings are no XML");
        for (pugi::xml_node si : doc.child("sst").children("si")) {
            std::string text = si.child("t").text().get();
            for (pugi::xml_node r : si.children("r"))
                text += r.child("t").text().get();
            shared.push_back(std::move(text));
        }
    }
    const std::string xml = ZipMember(zip, "xl/worksheets/sheet1.xml");
    zip_close(zip);
    if (!doc.load_buffer(xml.data(), xml.size())) Die("the sheet is no XML");
    std::vector<std::vector<std::string>> rows;
    for (pugi::xml_node row : doc.child("worksheet").child("sheetData").children("row")) {
        if (row.attribute("r").as_int() < 2) continue;
        std::vector<std::string>& out = rows.emplace_back(size_t(columns));
        for (pugi::xml_node c : row.children("c")) {
            const int col = ColumnOf(c.attribute("r").value());
            if (col >= 1 && col <= columns) out[size_t(col - 1)] = CellText(c, shared);
        }
    }
    return rows;
}

} // namespace bench
