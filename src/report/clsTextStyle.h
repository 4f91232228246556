#pragma once
// The style of the page label, the text that carries the page number.

#include <QVariant>

class clsTextStyle {
public:
    qint16 Italics() const { return Italics_; }
    void SetItalics(qint16 value) { Italics_ = value; }
    qint16 Bold() const { return Bold_; }
    void SetBold(qint16 value) { Bold_ = value; }
    QVariant FontSize() const { return FontSize_; }
    void SetFontSize(const QVariant& value) { FontSize_ = value; }
    QVariant FontName() const { return FontName_; }
    void SetFontName(const QVariant& value) { FontName_ = value; }

private:
    QVariant FontName_;
    QVariant FontSize_;
    qint16 Bold_ = 0;
    qint16 Italics_ = 0;
};
