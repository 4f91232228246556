#pragma once
// Names and small readers shared by the steps of a report run.

#include "core/mdlGlobal.h"

#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <optional>

namespace reportshared {

inline const QString kTitle = QStringLiteral("Dunvary");

// The output options a run tests, as the dialog lists them.
inline const QString kPdf = QStringLiteral("Preview + PDF File");
inline const QString kExcel = QStringLiteral("Preview + Excel");
inline const QString kFlat = QStringLiteral("Preview + Excel (Unformatted)");
inline const QString kCite = QStringLiteral("Preview + CITE");
inline const QString kText = QStringLiteral("Preview + Text File");

// A printed line's height, in centimetres.
inline constexpr double kLine = 0.49;
// The template level whose font the item rows, totals and summaries print in.
inline constexpr int kItemLevel = 4;
// The measuring box's width, in twips per centimetre of the width asked for.
inline constexpr double kMeasureTwipsPerCm = 560;
inline const QString kMoney = QStringLiteral("##,##0.00");

// The box that adds rate k (2 to 6) to the outputs. Asked for on every item row: the names are made once.
inline const QString& ExtraRateBox(int k) {
    static const QString boxes[] = {QStringLiteral("chkRate2"), QStringLiteral("chkRate3"),
                                    QStringLiteral("chkRate4"), QStringLiteral("chkRate5"),
                                    QStringLiteral("chkRate6")};
    return boxes[k - 2];
}

// A failure that carries no number of its own.
inline constexpr int kErrUnexpected = 51;
inline constexpr int kErrObjectNotSet = 91;

// Whether the bytes are all ASCII: one pass without a branch for each byte.
inline bool IsAscii(QByteArrayView bytes) {
    uchar any = 0;
    for (const char c : bytes)
        any |= uchar(c);
    return any < 0x80;
}

// A value held as one of the number types a row or a layout holds (Int, LongLong, Double), read straight, as
// toDouble reads it; nothing for any other value.
inline std::optional<double> HeldNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
        return *static_cast<const int*>(value.constData());
    case QMetaType::LongLong:
        return double(*static_cast<const qint64*>(value.constData()));
    case QMetaType::Double:
        return *static_cast<const double*>(value.constData());
    default:
        return std::nullopt;
    }
}

// A template value read as a number: its leading number; 0 for Null or a text without one.
inline double Number(const QVariant& value) {
    if (const std::optional<double> held = HeldNumber(value)) return *held;
    if (value.typeId() == QMetaType::QString)
        return LeadingNumber(*static_cast<const QString*>(value.constData()));
    return value.isValid() ? value.toDouble() : 0;
}

} // namespace reportshared
