#pragma once
// The state a report run shares between its steps, kept beside the "Create Report" dialog that owns it:
// the dialog's controls as the run reads them, the sections and pages met so far, the sections open at the
// current row with their references, and the printer template's connection. The dialog makes it fresh when
// it loads and releases it when it unloads.

#include "platform/jet/Jet.h"
#include "report/ReportOptions.h"
#include "report/clsPage.h"
#include "report/clsSection.h"

#include <QString>
#include <array>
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
        SectionRefs = {};
    }
    // Closes and releases the template connection; a failure to close changes nothing else.
    void CloseTemplate() {
        if (ReportTemplateConnection) ReportTemplateConnection->Close();
        ReportTemplateConnection.reset();
    }

    // The name of the section of sort level 1 or 2 (SortField1, SortField2) that the current row of
    // ReportRecordset belongs to; it becomes the CurrName of the level's open section, and the reference in
    // front of a "~" goes into SectionRefs. At the end of the recordset: the sort column's name, nothing
    // changed. Another level: a message and an empty name.
    QString fnGetCurrentSection(int level);

    // The dialog's controls as the run reads them.
    ReportOptions Dialog;
    // The reference split off the last "reference~name" value seen at sort levels 1 and 2 (element 0 unused).
    std::array<QString, 3> SectionRefs;
    std::vector<std::shared_ptr<clsSection>> Sort1Sections;
    std::vector<std::shared_ptr<clsSection>> Sort2Sections;
    std::vector<std::shared_ptr<clsPage>> Pages;
    std::shared_ptr<clsSection> CurrentSort1Section;
    std::shared_ptr<clsSection> CurrentSort2Section;
    jet::ConnectionPtr ReportTemplateConnection;
};
