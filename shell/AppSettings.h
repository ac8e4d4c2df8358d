#pragma once
// The per-user settings folder of the design environment and the program's
// read-only user.ini.

#include <string>

// The settings folder ("...\Zendrow\Quorvane\3.0\" under the application-
// data folder), Windows form with a trailing backslash. Nothing is created.
std::string GetAppSettingsFolder();
// Creates every missing folder of it; the path of its AppData.ini, or empty
// when the folder cannot be made.
std::string PrepareAppSettingsStore();
// The program folder's "\Data\user.ini" says [Reports] SubmitErrors=Enable
// (letter case ignored; default "Disable").
bool IsErrorReportingEnabled();
