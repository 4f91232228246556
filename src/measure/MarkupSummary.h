#pragma once
// A markup summary: the XML file in which a PDF markup program exports the markups measured on drawings.
// Both markup windows read it here into the rows they list: one row per "Markup" element, from its Subject,
// Comments, Label and measurement children, sorted by Subject.

#include <QByteArrayView>
#include <QList>
#include <QString>

struct MarkupRow {
    QString Subject;     // as written
    QString Comments;    // blanks trimmed
    QString Measurement; // the measurement number as text; empty for a markup without a measurement
    QString MeasType;    // the measurement element's name: "Length", "Area", "Volume" or "Measurement"
    QString Label;       // blanks trimmed
};

enum class MarkupReading {
    // Length, Area, Volume or Measurement; a markup without one is listed unless it is the file's last.
    SideCasts,
    // Length, Area or Volume only; a markup without one is not listed.
    Dimensions,
};

struct MarkupList {
    QList<MarkupRow> rows;
    QString error; // why the file could not be read; empty when it was
};

// The number at the start of a measurement text ("48.25 sq m" is 48.25), as decimal text of at most 15
// significant digits with "." ("12.50" gives "12.5"; no number gives "0"). Blanks, tabs and line feeds are
// skipped anywhere; commas between three-digit groups before the point group thousands ("2,500.75" is
// 2500.75); any other comma ends the number.
QString MeasurementNumber(const QString& text);

// The file's text: UTF-8 or UTF-16 as its byte-order mark or its first characters say, else UTF-8 when the
// bytes are valid UTF-8 and Windows-1252 when they are not.
QString DecodeMarkupText(QByteArrayView bytes);

// The rows of a markup summary held in memory, or of the file at `path`.
MarkupList ParseMarkupSummary(QByteArrayView bytes, MarkupReading reading);
MarkupList ReadMarkupSummary(const QString& path, MarkupReading reading);

// The rows for a markup window: a file that cannot be read gives "The markup file could not be read: " and
// the reason, and no rows.
QList<MarkupRow> LoadMarkupFile(const QString& path, MarkupReading reading);
