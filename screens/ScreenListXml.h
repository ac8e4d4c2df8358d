#pragma once
// The XML form of a list of screens: one element holding a Screen element
// per screen, as the project file keeps the screens before, during and
// after patching.

#include "screens/KLNScreenBase.h"

#include <memory>
#include <string>
#include <vector>

class CXmlDocument;

// An owning list of screens in display order.
using CKLNScreenList = std::vector<std::unique_ptr<CKLNScreenBase>>;

// Adds the child name, enters it and lets each screen write itself with its
// languages (null entries are passed over), then leaves it. False for a
// null list; a screen that fails to write does not stop the others.
bool XmlWriteObjectList(CXmlDocument& doc, const CKLNScreenList* list, const std::string& name);

// Empties the list, then reads the child name (found from the first child;
// absent: true with the list empty): each Screen child whose Type names a
// screen class becomes a screen of that class that reads itself with its
// languages. Screens without a Type, of a type without a class, or that fail
// to read are passed over. False for a null list.
bool XmlReadScreens(CXmlDocument& doc, CKLNScreenList* list, const std::string& name);
