#pragma once
// Brings a screen's languages in line with the project's: languages the
// screen lacks are added with texts from the screen's template, from the
// screen's default language or from the type's default messages; languages
// the project does not have are dropped.

#include "screens/KLNLanguageMap.h"

#include <memory>
#include <string>
#include <vector>

class CKLNScreenBase;

using CKLNLanguageMapPtrList = std::vector<std::unique_ptr<CKLNLanguageMap>>;

// For each project language in order: the screen's file of that language
// (found by the message store's rule) takes the language's Default flag;
// else a file is added from the template's messages file of the language,
// or as a copy of the screen's default language, or with the type's default
// messages. Then every file that this step neither matched nor added is
// deleted, so a missing list changes nothing and an empty one deletes every
// language. A License Agreement screen ends with IDS_CTRL_SCROLLTEXT_FILE
// in every language. userScreensFolder is the user's screens folder (may
// be empty).
void SyncScreenLanguages(CKLNScreenBase& screen, const CKLNLanguageMapPtrList* languages,
                         const std::string& userScreensFolder);

// The path of the first "*.xml" messages file of the language in the
// template folders ("<program>\Screens\<template>\", then
// "<user screens folder>\<template>\"); empty when there is none, the
// screen has no template or no language is given.
std::string FindTemplateMessagesFile(const CKLNScreenBase& screen, const CKLNLanguageMap* language,
                                     const std::string& userScreensFolder);
