#pragma once
// Start-up: the program's entry procedure Main and the small procedures only it needs. Main refuses a
// second instance, fills the globals of mdlGlobal.h, finds or makes the data and configuration folders,
// copies the missing support files from the program's folder, opens the configuration database and makes
// sure of its tables, and brings up the main window, the splash and the project manager through the
// installed StartupWindows (without them those steps are passed over, so Main also runs without windows).

#include <QString>

// The folder of the program and its support files: the running executable's folder unless set.
QString ProgramFolder();
// Another program folder (tests); empty returns to the executable's folder.
void SetProgramFolder(const QString& folder);

struct StartupOptions {
    // Where the single-instance lock lives; empty: the user's runtime folder.
    QString lockFolder;
    // How long the splash stays up at least, counted from the creation of the window collections.
    double splashWaitSeconds = 3;
};

// The start-up sequence. Returns when the main window and the project manager are shown; the caller then
// runs the event loop. Ends the program itself (EndProgram) for a second instance, a configuration
// database that cannot be opened, a missing unit table, or Yes to an error report.
void Main();
void RunMain(const StartupOptions& options);
// Lets go of the single-instance lock that Main took (it goes with the process otherwise).
void ReleaseSingleInstance();

// The run-time globals that start-up takes from the program and the user's settings before it opens any
// document: VersionNumber and CodingMode. The test driver sets them the same way before every command, so
// that what it runs behaves as it does in the program.
void SetRunTimeGlobals();

// Reads "config.ini" in the program's folder: the last line whose key, lower-cased, is exactly "dunvarydir"
// sets DataFolder to its value without surrounding blanks.
void ReadConfigIni();
// DataFolder as the folder rule leaves it: a value of fewer than 2 characters becomes the user's
// "Documents/Dunvary/" (USERPROFILE, else HOME); a trailing "/" is added.
QString ResolveDataFolder(const QString& configured);
// Copies each missing support file from the program's folder into ConfigFolder, the "Fonts" tree into
// DataFolder when it has none, the default resource library to DataFolder + "Libraries/resource.dvr"
// when no file is there, the starter description library to DataFolder + "Libraries/estimate.dvl" when that
// folder holds no description library (*.dvl), and the shipped printer templates (the program folder's
// "Templates/*.dvt") into DataFolder + "Templates/", made when missing, when that folder holds no template.
void CopySupportFiles();
// The shipped printer templates (the program folder's "Templates/*.dvt") copied into DataFolder +
// "Templates/", made when missing, when that folder holds no template; whether it holds one afterwards.
bool CopyShippedTemplates();
// The standard printer template where the first start copies it: DataFolder + "Templates/Standard A4.dvt".
QString StandardTemplatePath();
// The standard printer template as the program ships it, in the program folder's "Templates".
QString ShippedStandardTemplatePath();
// The spell checker's word list "dictionary.txt" in `folder` (ending in "/"), its name matched without
// regard to case, so that every reader finds the one file whatever the file system; empty when none.
QString DictionaryFile(const QString& folder);
// Copies a folder tree (folders given without a trailing "/"), creating the target folders. False when a
// step failed; the copy stops there.
bool CopyFolderTree(const QString& source, const QString& target, const QString& pattern);
// ConfigFolder + "ver.dat" holds exactly the decimal text of VersionNumber. False when it could not be
// written.
bool WriteVersionFile();
// Item units take no dimensions (on ConfigConnection; every error ignored).
void FixItemUnits();
// The four default folders of the open and save dialogs, from DataFolder.
void SetDefaultFolders();
// "500" as "Left" and "Top" of the six tool windows' settings sections.
void ResetWindowPositions();
