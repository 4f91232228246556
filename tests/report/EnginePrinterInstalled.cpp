// The report tests print into the print engine's documents, as the program does: its printer is installed
// for the whole test program.

#include "core/Service.h"
#include "report/EnginePrinter.h"

#include <gtest/gtest.h>

namespace {

class EnginePrinterEnvironment : public ::testing::Environment {
public:
    void SetUp() override { Service<ReportPrinter>::Install(&printer_); }
    void TearDown() override { Service<ReportPrinter>::Install(nullptr); }

private:
    EnginePrinter printer_;
};

const auto* const kEnginePrinter = ::testing::AddGlobalTestEnvironment(new EnginePrinterEnvironment);

} // namespace
