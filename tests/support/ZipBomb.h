#pragma once
// Hostile workbooks made at run time: a part of a real workbook replaced by a text that repeats one unit
// many times, deflated as it is produced (the test never holds it unpacked), so that a few hundred KB of
// file unpack to hundreds of MB; and that part named by many sheets. For tests that link the workbook
// reader (which brings libzip).

#include "platform/excel/Workbook.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <algorithm>
#include <cstring>
#include <zip.h>

namespace testsupport {

// The text of a part: head, then unit `count` times, then tail.
struct RepeatedPart {
    QByteArray head, unit, tail;
    qint64 count = 0;

    qint64 Size() const { return head.size() + unit.size() * count + tail.size(); }
};

namespace zipbomb {

struct Reader {
    explicit Reader(const RepeatedPart& p) : part(p) { zip_error_init(&error); }
    ~Reader() { zip_error_fini(&error); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    RepeatedPart part;
    qint64 at = 0;
    zip_error_t error;

    // Copies the bytes from `at` on into buf.
    zip_int64_t Read(char* buf, zip_uint64_t len) {
        const qint64 bodyEnd = part.head.size() + part.unit.size() * part.count;
        zip_uint64_t done = 0;
        while (done < len && at < part.Size()) {
            const QByteArray* piece;
            qint64 offset;
            if (at < part.head.size()) {
                piece = &part.head, offset = at;
            } else if (at < bodyEnd) {
                piece = &part.unit, offset = (at - part.head.size()) % part.unit.size();
            } else {
                piece = &part.tail, offset = at - bodyEnd;
            }
            const qint64 n = std::min<qint64>(piece->size() - offset, qint64(len - done));
            std::memcpy(buf + done, piece->constData() + offset, size_t(n));
            done += zip_uint64_t(n);
            at += n;
        }
        return zip_int64_t(done);
    }
};

inline zip_int64_t Callback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto* r = static_cast<Reader*>(state);
    switch (cmd) {
    case ZIP_SOURCE_OPEN:
        r->at = 0;
        return 0;
    case ZIP_SOURCE_READ:
        return r->Read(static_cast<char*>(data), len);
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->size = zip_uint64_t(r->part.Size());
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&r->error, data, len);
    case ZIP_SOURCE_FREE:
        delete r;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        return -1;
    }
}

} // namespace zipbomb

// Puts `part` at `name` in the zip file at `path` (replacing a part of that name), deflated; false when
// libzip refuses.
inline bool ReplacePart(const QString& path, const char* name, const RepeatedPart& part) {
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), 0, &code);
    if (!zip) return false;
    auto* reader = new zipbomb::Reader(part);
    zip_source_t* src = zip_source_function(zip, zipbomb::Callback, reader);
    if (!src) delete reader;
    const zip_int64_t index = src ? zip_file_add(zip, name, src, ZIP_FL_OVERWRITE) : -1;
    if (index < 0) {
        if (src) zip_source_free(src);
        zip_discard(zip);
        return false;
    }
    zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
    if (zip_close(zip) != 0) {
        zip_discard(zip);
        return false;
    }
    return true;
}

// A workbook whose sheet part is head + unit × count + tail, listed as `sheets` sheets ("S1", "S2", …) that
// all name that one part, so that a reader unpacks it once for each.
inline bool WriteBombBook(const QString& path, const QByteArray& unit, qint64 count, int sheets = 1) {
    excel::Workbook book;
    book.AppendSheet("Bill")->Cells(1, 1).SetValue(QString("Description"));
    if (!book.SaveAs(path, nullptr)) return false;
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const RepeatedPart sheet{"<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"" + main +
                                 "\"><sheetData>",
                             unit, "</sheetData></worksheet>", count};
    QByteArray list, rels;
    for (int i = 1; i <= sheets; ++i) {
        list += QString("<sheet name=\"S%1\" sheetId=\"%1\" r:id=\"rId%1\"/>").arg(i).toUtf8();
        rels += QString("<Relationship Id=\"rId%1\" Type=\"%2/worksheet\" Target=\"worksheets/sheet1.xml\"/>")
                    .arg(i)
                    .arg(QString::fromUtf8(rel))
                    .toUtf8();
    }
    const RepeatedPart workbook{"<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel + "\"><sheets>", list,
                                "</sheets></workbook>", 1};
    const RepeatedPart relationships{
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">", rels,
        "</Relationships>", 1};
    return ReplacePart(path, "xl/worksheets/sheet1.xml", sheet) &&
           ReplacePart(path, "xl/workbook.xml", workbook) &&
           ReplacePart(path, "xl/_rels/workbook.xml.rels", relationships);
}

} // namespace testsupport
