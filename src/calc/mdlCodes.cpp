// Code and record helpers.
#include "calc/mdlCodes.h"

#include "platform/vb/Vb.h"

#include <bitset>

namespace {

// True when the character's code in the ANSI (Windows-1252) character set is that of "z" (122) or above.
// Characters that set cannot hold read as "?" there, which is below.
bool AnsiCodeFromZ(QChar c) {
    const char16_t u = c.unicode();
    if (u <= 0xFF) return u >= 122;
    static const char16_t kUpperHalf[] = {0x20AC, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x017D, 0x2018,
                                          0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC,
                                          0x2122, 0x0161, 0x203A, 0x0153, 0x017E, 0x0178};
    for (char16_t k : kUpperHalf)
        if (k == u) return true;
    return false;
}

// One group of a secondary code: the leading number of the text, rounded, divided by 10 and rounded again,
// halves to the even neighbour each time.
QString GroupNumber(const QString& text) {
    const double tenths = vb::Round(vb::Val(text)) / 10;
    return QString::number(qint64(vb::Round(tenths)));
}

// The two-digit suffix of `secondary` when it is `code` + "." + two digits (letter case aside), else 0.
int SuffixOf(const QString& secondary, const QString& code) {
    if (secondary.size() != code.size() + 3 || !secondary.startsWith(code, Qt::CaseInsensitive) ||
        secondary[code.size()] != QLatin1Char('.'))
        return 0;
    const QChar d1 = secondary[code.size() + 1], d2 = secondary[code.size() + 2];
    if (!d1.isDigit() || !d2.isDigit() || d1.unicode() > '9' || d2.unicode() > '9') return 0;
    return (d1.unicode() - '0') * 10 + (d2.unicode() - '0');
}

bool IsBare(const QString& secondary, const QString& code) {
    return secondary.compare(code, Qt::CaseInsensitive) == 0;
}

bool IsRelated(const QString& secondary, const QString& code) {
    return IsBare(secondary, code) ||
           (secondary.size() > code.size() && secondary.startsWith(code, Qt::CaseInsensitive) &&
            secondary[code.size()] == QLatin1Char('.'));
}

QString SecondaryOf(const jet::RecordsetPtr& rs) {
    return rs->Value(QStringLiteral("Secondary Code")).toString();
}

int FirstFree(const std::bitset<100>& taken) {
    for (int k = 1; k <= 99; ++k)
        if (!taken[k]) return k;
    return 0;
}

QString WithSuffix(const QString& code, int k) {
    return code + QLatin1Char('.') + vb::FormatNumber(k, QStringLiteral("00"));
}

} // namespace

int FindNth(const QString& text, const QString& separator, int n) {
    if (n <= 0) return 0;
    int start = 1;
    for (int i = 0; i < n; ++i) {
        const int pos = vb::InStr(start, text, separator);
        if (pos == 0) return 0;
        start = pos + 1;
    }
    return start - 1;
}

int LevelFromCode(const QString& code) {
    if (code.size() < 2) return 0;
    const int dots = std::min<int>(code.count(QLatin1Char('.')), 4);
    if (dots >= 4) return 4;
    return dots + (AnsiCodeFromZ(code[0]) ? 1 : 0);
}

QString SecondaryCodeFromPrimary(const QString& code) {
    const int first = vb::InStr(code, QStringLiteral("."));
    const int second = FindNth(code, QStringLiteral("."), 2);
    const QString group1 = first ? vb::Mid(code, first + 1, 3) : vb::Left(code, 3);
    const QString group2 = second ? vb::Mid(code, second + 1, 3) : vb::Left(code, 3);
    return vb::Left(code, 2) + GroupNumber(group1) + GroupNumber(group2);
}

QString UniqueSecondaryCode(const jet::RecordsetPtr& cData, const jet::RecordsetPtr& rsClone,
                            const QString& code) {
    if (!cData || cData->RecordCount() == 0) return code;
    // cData stops at the first item that has the code or a suffixed form of it, as the grid expects.
    cData->MoveFirst();
    while (!cData->Eof() && !IsRelated(SecondaryOf(cData), code))
        cData->MoveNext();
    if (cData->Eof()) return code;

    // Every item of the bill counts, not only those after the last match.
    const jet::RecordsetPtr all = rsClone ? rsClone : cData->Clone();
    all->Requery();
    std::bitset<100> taken;
    bool bare = false;
    for (all->MoveFirst(); !all->Eof(); all->MoveNext()) {
        const QString sc = SecondaryOf(all);
        taken.set(size_t(SuffixOf(sc, code)));
        bare = bare || IsBare(sc, code);
    }
    taken.reset(0);

    if (bare) {
        // The item that had the code to itself takes the first suffix.
        const int k = FirstFree(taken);
        if (k == 0) return code;
        while (!cData->Eof() && !IsBare(SecondaryOf(cData), code))
            cData->MoveNext();
        if (!cData->Eof()) {
            if (cData->SetValue(QStringLiteral("Secondary Code"), WithSuffix(code, k)) == 0 &&
                cData->Update() == 0)
                taken.set(size_t(k));
            else
                cData->CancelUpdate();
        }
        all->Requery();
    }
    const int next = FirstFree(taken);
    return next == 0 ? code : WithSuffix(code, next);
}

QVariant GetGroupValue(const jet::RecordsetPtr& cData, const QString& sortField1) {
    static const char* const kColumns[] = {"Element", "Location", "Group", "Trade", "Bill"};
    for (const char* column : kColumns)
        if (sortField1 == QLatin1String(column)) return cData->Value(sortField1);
    const QVariant code = cData->Value(QStringLiteral("Primary Code"));
    return code.isNull() ? QVariant() : QVariant(code.toString().left(1));
}

int CopyItemRecord(const jet::RecordsetPtr& source, const jet::RecordsetPtr& target, const QString& kind) {
    int result = target->AddNew();
    auto copy = [&](const QString& to, const QVariant& value) {
        if (result == 0) result = target->SetValue(to, value);
    };
    for (const char* field : {"Primary Code", "Description", "Level"})
        copy(QString::fromLatin1(field), source->Value(QString::fromLatin1(field)));
    const QVariant netRate = source->Value(QStringLiteral("Net Rate"));
    if (!netRate.isNull()) {
        if (kind == QLatin1String("Lib")) {
            copy(QStringLiteral("Rate"), netRate);
        } else {
            copy(QStringLiteral("Net Rate"), netRate);
            copy(QStringLiteral("NetRateVal"), source->Value(QStringLiteral("NetRateVal")));
        }
    }
    const QVariant units = source->Value(QStringLiteral("Units"));
    if (!units.isNull()) copy(QStringLiteral("Units"), units);
    return result;
}
