#pragma once
// Small XML steps shared by the screen model's readers and writers.

#include "core/XmlDocument.h"

#include <string>

// Makes the first child of the current element named name the current
// child (any name when name is empty); false, with the child position
// before the first child, when there is none.
bool FindChildFromFirst(CXmlDocument& doc, const std::string& name);

// Enters the current child when it is named name; otherwise stays when the
// current element is named name. entered tells which; false when neither.
bool EnterOrStayOn(CXmlDocument& doc, const std::string& name, bool& entered);

// The current child's text as a leading decimal integer (0 when it does not
// start with a number).
int32_t ChildTextAsInt(const CXmlDocument& doc);

// True when name can be written as an XML element name: a letter, '_' or
// ':' (or any byte of a multi-byte UTF-8 character) first, then also
// digits, '-' and '.'.
bool IsValidXmlElementName(const std::string& name);

// Adds an empty child element and enters it; false when it cannot be added.
bool AddChildAndEnter(CXmlDocument& doc, const std::string& name);
