#pragma once
// The maintenance and program commands: the bill-wide link update, the resource analysis and the upgrade of
// the current bill, the update check, the tab-control registration and the CESMM rogue-item option (help is
// in HelpCommands.h).

class Inet;

// update: linked dimensions and side casts of the whole bill brought up to date, quantities verified,
// "Links updated". An open dimension window is closed first.
void UpdateCommand();
// resanalysis: the bill's rate work table rebuilt, then the resource analysis shown; a stop still pending
// from earlier work is cleared instead and nothing is shown.
void ResAnalysisCommand();
// tUpgrade: the upgrade ladder and the rate conversion run on the current bill, "Bill upgraded".
void UpgradeCommand();
// tUpdates: the update check made to announce any newer version again; "No updates available" when it
// announced none (also when the version page could not be fetched).
void UpdatesCommand(Inet& control);
// registertab: there is no tab control library to register on this platform, so the registration always
// fails and the command says "Not Registered"; it never reports success.
void RegisterTabCommand();
// tCrogue: the option switched; with a bill open its state is stored as the setting Crogue.
void CrogueCommand();
