#pragma once
// Reading workbooks: .xlsx (its XML parts) and .xls (the older binary form, values only) into the same model
// that the reports write, marked read-only.

#include "platform/excel/Workbook.h"

#include <memory>

namespace excel {

// What one workbook may hold, far above any real bill: a small hostile file (a part that unpacks a
// thousandfold, or millions of tiny cells) is refused with a reason before it takes the machine's memory or
// minutes of its time.
struct WorkbookLimits {
    qint64 unpackedBytes = 256ll << 20; // the parts read, unpacked, together; the size of an .xls file
    qint64 partNodes = 16'000'000;      // the XML tags and attributes of one part, each a node when parsed
    qint64 cells = 10'000'000;          // the cells, and the column widths, row heights, merges and breaks
    qint64 sharedStrings = 2'000'000;
};

// The limits a file of `bytes` bytes is read within: what a workbook of that size can hold, many times over
// (the program's own bill workbook unpacks to 7 times its size and holds about one XML tag or attribute a
// byte), and never more than `limits`; so a small hostile file is refused before it costs much.
WorkbookLimits LimitsForFileSize(const WorkbookLimits& limits, qint64 bytes);

// The workbook at path, or nullptr with a reason naming the file and its fault (among them a limit passed,
// as LimitsForFileSize sets them for the file). Never throws.
std::unique_ptr<Workbook> OpenWorkbook(const QString& path, QString* error,
                                       const WorkbookLimits& limits = {});

} // namespace excel
