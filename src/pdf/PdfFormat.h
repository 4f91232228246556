#pragma once
// Number, text and encoding forms of the PDF writer's output: every number with "." whatever the locale,
// string operands escaped, text in the 8-bit encoding the standard fonts declare (WinAnsiEncoding).

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstring>
#include <exception>

namespace pdf {

// `value` with exactly `decimals` digits after "." (at least one before it, no grouping): 12.5 gives "12.50".
QByteArray FormatPdfNumber(double value, int decimals = 2);
// The same, appended to `out` (the writer's hot path).
void AppendPdfNumber(QByteArray& out, double value, int decimals = 2);
// A whole number as written for object numbers, counts and lengths: "12".
inline QByteArray Num(qint64 n) {
    return QByteArray::number(n);
}
// The plain text form of a number: whole numbers without a point, others with up to 15 significant digits.
QByteArray PlainNumber(double value);

// A backslash before every backslash, "(" and ")".
QByteArray EscapePdfText(const QByteArray& text);

// Windows-1252 bytes of `text`, one byte per character; a character outside it becomes "?".
QByteArray ToWinAnsi(const QString& text);
// Whether every character of `text` is in Windows-1252 (FitsWinAnsi), writing its bytes (ToWinAnsi) at
// `out`, room for one byte a character, as it looks; what it wrote is of no use where it answers false.
bool ToWinAnsiIfFits(QStringView text, char* out);

// Collects short pieces of page content in a local buffer and appends them to the target in one go (the
// writer's hot path: a cell line is some twenty pieces). The user flushes it when done: what is left
// unflushed is dropped, since the last append may need memory there is none of, and a shortage met in a
// destructor would end the program rather than fail the run.
class ContentBuffer {
public:
    explicit ContentBuffer(QByteArray& target) : target_(target) {}
    ~ContentBuffer() { Q_ASSERT(len_ == 0 || std::uncaught_exceptions() > 0); }
    ContentBuffer(const ContentBuffer&) = delete;
    ContentBuffer& operator=(const ContentBuffer&) = delete;

    // Inline: a cell is written in some twenty short pieces, most of them of a size known where they are
    // added.
    ContentBuffer& Add(QByteArrayView text) {
        if (text.isEmpty()) return *this;
        if (len_ + text.size() > kSize) return AddLong(text);
        std::memcpy(buf_ + len_, text.data(), size_t(text.size()));
        len_ += text.size();
        return *this;
    }
    ContentBuffer& Add(char c) {
        if (len_ + 1 > kSize) Flush();
        buf_[len_++] = c;
        return *this;
    }
    ContentBuffer& Number(double value, int decimals = 2);
    // `text` as a string operand's inside: a backslash before every backslash, "(" and ")".
    ContentBuffer& Escaped(QByteArrayView text);
    ContentBuffer& Line(QByteArrayView text) { return Add(text).Add("\r\n"); }
    void Flush();

private:
    ContentBuffer& AddLong(QByteArrayView text);

    static constexpr qsizetype kSize = 1024;
    QByteArray& target_;
    char buf_[kSize];
    qsizetype len_ = 0;
};

// Round half to even, as the writer rounds its whole numbers (1.5 and 2.5 both give 2).
double RoundEven(double v);

} // namespace pdf
