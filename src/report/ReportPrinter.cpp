/*
 * Gives callers a printer to call without testing for null: the ReportPrinter held by Service, or
 * a fallback whose StartDoc refuses every document.
 */
#include "report/ReportPrinter.h"

#include "core/Service.h"

namespace {

// No print engine: no document starts, and every call names no open one.
class NoPrinter final : public ReportPrinter {
public:
    int StartDoc(int, const QString&, const QString&, int, int, int, int, int) override { return 0; }
    int SetEMailOptions(int, const QString&, const QString&, const QString&, const QString&, const QString&,
                        const QString&, int, int) override {
        return -1;
    }
    int SetAttachExt(int, const QString&) override { return -1; }
    // 0 rather than -1, because the result is a picture id and 0 is the interface's answer for no
    // picture.
    int AddGraphic(int, const QString&) override { return 0; }
    int DrawGraphic(int, int, double, double, double, double) override { return -1; }
    int Font(int, int, double, int, const QString&) override { return -1; }
    int Text(int, double, double, int, const QString&) override { return -1; }
    int Line(int, double, double, double, double, double, int) override { return -1; }
    int WrapText(int, double, double, double, double, double, const QString&) override { return -1; }
    int WrapCount(int) override { return -1; }
    int NewPage(int, int, int, int) override { return -1; }
    int EndDoc(int, int) override { return -1; }
};

} // namespace

ReportPrinter& Printer() {
    // Static, so that the reference returned outlives the call; it has no fields, so callers can
    // share it.
    static NoPrinter none;
    // Looked up on each call, so a printer installed later is used from the next call on.
    ReportPrinter* installed = Service<ReportPrinter>::Get();
    return installed ? *installed : none;
}
