#pragma once
// The code scheme of a description library: which scheme a code belongs to, and the next automatic code of
// a level from the level's highest code. Pure text work; the library window feeds it its rows.
//
// Shapes by level, P being the parent code: "letterfirst" A / P+"10" / P+".010" / P+".010" / P+".10" / P;
// "numeric" 01 / P+".010" at every level below. Groups count in steps of 10 (level 0: letters one by one,
// numeric level 0 one by one; letterfirst level 4: 10 to 40 by 10, to 90 by 5, to 100 by 1).

#include <QString>

// "letterfirst" when the code's first character lies from "A" to "z" (by character code), "numeric"
// otherwise (digits, an empty code, anything above "z").
QString CodingModeOfCode(const QString& code);

// The number of a code group: the leading decimal number of the text, to the nearest whole number (halves
// to even), as a 32-bit number; 0 when the text starts with none.
qint32 CodeGroupNumber(const QString& text);

// The next code at `level` (0 to 5) under `parent` in scheme `mode`, after `last`, the highest code of the
// level; `emptyLevel` when the level holds no row yet (`last` is then not read).
QString NextLibraryCode(const QString& mode, int level, const QString& parent, const QString& last,
                        bool emptyLevel);

// The level 0 to 4 of a library code as the add-to-library dialog counts it: 0 below two characters, else
// the number of "." plus one when the first character lies from "A" to "z" (A10 is 1, A10.010 is 2; 01.010
// is 1), at most 4.
int LibraryCodeLevel(const QString& code);
