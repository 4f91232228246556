#pragma once
// The state a report run shares between its steps, kept beside the "Create Report" dialog that owns it:
// the sections and pages met so far, the sections open at the current row and the printer template's
// connection. The dialog makes it fresh when it loads and releases it when it unloads.

#include "platform/jet/Jet.h"
#include "report/clsPage.h"
#include "report/clsSection.h"

#include <memory>
#include <vector>

class ReportRunState {
public:
    // Empty collections and two new open sections.
    void Reset() {
        Sort1Sections.clear();
        Sort2Sections.clear();
        Pages.clear();
        CurrentSort1Section = std::make_shared<clsSection>();
        CurrentSort2Section = std::make_shared<clsSection>();
    }
    // Closes and releases the template connection; a failure to close changes nothing else.
    void CloseTemplate() {
        if (ReportTemplateConnection) ReportTemplateConnection->Close();
        ReportTemplateConnection.reset();
    }

    std::vector<std::shared_ptr<clsSection>> Sort1Sections;
    std::vector<std::shared_ptr<clsSection>> Sort2Sections;
    std::vector<std::shared_ptr<clsPage>> Pages;
    std::shared_ptr<clsSection> CurrentSort1Section;
    std::shared_ptr<clsSection> CurrentSort2Section;
    jet::ConnectionPtr ReportTemplateConnection;
};
