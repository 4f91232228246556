#pragma once
// The texts of a page's head where the PDF sets their letters, and the first text of the bill's lines whose
// letters would meet one of them. Whether a line meets the head depends on what stands at the top of each
// page, which only the run knows: a run watches its pages when its template's top margin alone does not
// keep every line below every text of the head.
// It watches the bill's lines among themselves as well, where the template's level fonts are tall enough that
// two lines might meet: whether they do depends on which lines stand one under the other on this bill (a
// heading that wraps, a row set a line under another), which again only the run knows.

#include "platform/print/PrintDocument.h"

#include <QString>
#include <vector>

class PageHeadWatch {
public:
    // Not watching, nothing met.
    void Clear() { *this = PageHeadWatch(); }
    // Watches the pages from here: texts of the furniture set above `half` (centimetres) are the page's
    // head. A meeting is said as `margin` (the top margin in words) putting the line over the text, then
    // `least` (centimetres) as the top margin that prints every line below the head.
    void Arm(double half, const QString& margin, double least) {
        armed_ = true;
        half_ = half;
        margin_ = margin;
        least_ = least;
    }
    // Watches the bill's lines from here: a line whose letters, as the PDF sets them, meet those of another
    // line of its page, above or below it, stops the run.
    void ArmLines() { linesArmed_ = true; }
    bool Armed() const { return armed_ || linesArmed_; }
    // A new page: its head is the furniture drawn from here.
    void NewPage(int pageNo) {
        page_ = pageNo;
        head_.clear();
        lines_.clear();
    }
    // While one is held, the texts set are the page's furniture, which are not the bill's lines.
    class Furniture {
    public:
        explicit Furniture(PageHeadWatch& watch) : watch_(watch), was_(watch.furniture_) {
            watch_.furniture_ = true;
        }
        ~Furniture() { watch_.furniture_ = was_; }
        Furniture(const Furniture&) = delete;
        Furniture& operator=(const Furniture&) = delete;

    private:
        PageHeadWatch& watch_;
        bool was_;
    };
    // A text as the run sets it: `x` the point its alignment holds, `top` its line's top; with `pdf`, as the
    // PDF's cell sets it, in one line or, too wide for the cell, in several; `level` the template level whose
    // font it is set in (-1 for another font).
    void Text(double x, double top, int align, const QString& text, const print::PrintFont& font, bool pdf,
              int level = -1);
    // The first of the bill's texts set over a text of its page's head, in words ("its top margin of 0.8 cm
    // puts the bill's line "Excavate trench 27" on page 2 over the page's head text "Bill 1 Page 2" at y 0.6
    // cm; a top margin of …"), or of the bill's lines set over one another ("the bill's line "Summary" on
    // page 6, in Courier 17 pt, would print over the line "Superstructure Carried to" 0.44 cm above it, …");
    // empty while none.
    const QString& Met() const { return met_; }
    // The first meeting in parts, for a run that tries the template again to find what prints: `words`
    // without a remedy; of a line set over the head, `leastMargin` (else 0); of two of the bill's lines,
    // `level` the level whose font is the taller of theirs (-1 when neither is a level's) and that font.
    struct Meeting {
        QString words;
        double leastMargin = 0;
        int level = -1;
        print::PrintFont font;
    };
    const Meeting& FirstMeeting() const { return meeting_; }
    // A top margin, rounded up to a hundredth, as the refusal names it: "a top margin of 2.41 cm at least
    // prints the bill below it".
    static double MarginNamed(double least);
    static QString MarginAdvice(double margin);
    // "Courier 15 pt at most prints it clear", or for no size, "no size of its font prints it clear".
    static QString SizeAdvice(const print::PrintFont& font, double points);

private:
    struct Letters {
        QString text;
        double y = 0; // the text's place, as the template gives it
        double left = 0, right = 0, top = 0, foot = 0;
        print::PrintFont font;
        int level = -1;
    };
    static Letters Placed(double x, double top, int align, const QString& text, print::PrintFont font);
    void HeadMet(const Letters& line);
    void LinesMet(const Letters& line);
    // Two of the bill's lines that meet, in words naming both, the page and the fonts.
    QString MeetingWords(const Letters& upper, const Letters& lower) const;

    bool armed_ = false;
    bool linesArmed_ = false;
    bool furniture_ = false;
    double half_ = 0, least_ = 0;
    QString margin_;
    int page_ = 0;
    std::vector<Letters> head_;
    std::vector<Letters> lines_; // the bill's lines set on this page
    QString met_;
    Meeting meeting_;
};
