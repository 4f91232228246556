#pragma once
// Whether what a report prints at a place lies on its paper, and the words that say where it would land when
// it does not; and the template's centimetre values read as the template editor takes them.

#include <QString>
#include <QVariant>
#include <optional>

// The paper in centimetres, as the page is turned.
struct PaperSize {
    double width = 0;
    double height = 0;
};

// A text as a run places it: `x` is the point its alignment holds (left end, centre or right end, as
// print::Align), `top` its top; `width` and `height` its extent in centimetres (a width of 0 for a text
// whose words are not known before the run, of which only the point is tested).
struct PlacedText {
    QString what; // what the text is, as a refusal names it: the fixed text "Item"
    double x = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    int align = 0;
};

// Nothing when the text lies whole on the paper; else the words that say where it would print and which
// edge it passes ("the fixed text "Item" would print at x 1 cm, y 27.5 cm, below the foot of the 21 cm high
// page").
std::optional<QString> OffPaper(const PlacedText& text, const PaperSize& paper);

// Nothing when the two texts' extents do not meet; else the words that say `text` would print over `under`.
// A text whose width is not known before the run (0) meets nothing.
std::optional<QString> OverPrinted(const PlacedText& text, const PlacedText& under);

// The height of a line of text set in `points`, in centimetres.
double TextHeightCm(double points);

// A centimetre setting of a template (a margin, the description width, the picture's edges) as the report run
// reads it and the template editor takes it: its leading number, written with "." or with the user's own
// decimal separator, optionally followed by the unit "cm" ("2cm", "1.5 cm", "2,5cm" where the separator is
// ","); an empty or missing value is 0, as a template without the setting has it. Nothing for any other text
// ("x", "0x10", "2 in", "1,5" or "1,000" where the separator is "." and a comma could be either), an infinity
// or NaN.
std::optional<double> TemplateCentimetres(const QVariant& value);
// Why `text` is not read as centimetres, worded to follow its name: "is not a number of centimetres", with
// the reason when it is a comma where the decimal separator is ".".
QString NotCentimetresText(const QString& text);
