#pragma once
// Typed values over CXmlDocument: one writer and one reader per kind.
//
// A writer adds one child element behind the current child of the current
// element (it becomes the current child) and returns AddElement's result.
// A reader searches the current element's children from the first one for
// the name; when there is none it returns 0 and leaves the target alone,
// otherwise it converts the child's text, stores it and returns 1, leaving
// the found element as the current child. So fields may come in any order
// and a missing one keeps its default; of two with one name the first is
// read. A text that is no number reads as the number its leading digits
// form, or 0.

#include "core/QXEvent.h"
#include "core/XmlDocument.h"

#include <cstdint>
#include <string>
#include <vector>

// Conversions the readers use.
// Decimal, wrapping: white space, optional sign, digits modulo 2^32.
uint32_t XmlParseDecimalWrap(const std::string& text);
// Decimal, unsigned saturating: as strtoul on 32 bits (a minus negates,
// anything above 4294967295 gives 4294967295).
uint32_t XmlParseDecimalSaturate(const std::string& text);
// Hexadecimal with optional sign and 0x prefix, as strtol on 32 bits.
int32_t XmlParseHex(const std::string& text);

bool XmlWriteString(CXmlDocument& doc, const std::string& name, const std::string& value);
int XmlReadString(CXmlDocument& doc, const std::string& name, std::string* value);

bool XmlWriteInt(CXmlDocument& doc, const std::string& name, int32_t value);
int XmlReadInt(CXmlDocument& doc, const std::string& name, int32_t* value);
bool XmlWriteUInt(CXmlDocument& doc, const std::string& name, uint32_t value);
int XmlReadUInt(CXmlDocument& doc, const std::string& name, uint32_t* value);
bool XmlWriteDword(CXmlDocument& doc, const std::string& name, uint32_t value);
int XmlReadDword(CXmlDocument& doc, const std::string& name, uint32_t* value);
int XmlReadULong(CXmlDocument& doc, const std::string& name, uint32_t* value);
bool XmlWriteLong(CXmlDocument& doc, const std::string& name, int32_t value);
int XmlReadLong(CXmlDocument& doc, const std::string& name, int32_t* value);
bool XmlWriteIntRef(CXmlDocument& doc, const std::string& name, const int32_t* value);

// The low 8 bits as "%u".
bool XmlWriteByte(CXmlDocument& doc, const std::string& name, uint32_t value);
int XmlReadByte(CXmlDocument& doc, const std::string& name, uint8_t* value);
bool XmlWriteBool(CXmlDocument& doc, const std::string& name, bool value);
int XmlReadBool(CXmlDocument& doc, const std::string& name, bool* value);
// The low 16 bits as "%u".
bool XmlWriteWord(CXmlDocument& doc, const std::string& name, uint32_t value);
int XmlReadWord(CXmlDocument& doc, const std::string& name, uint16_t* value);
// "%f" (six decimals), read back as a float; independent of the C locale.
bool XmlWriteFloat(CXmlDocument& doc, const std::string& name, float value);
int XmlReadFloat(CXmlDocument& doc, const std::string& name, float* value);
bool XmlWriteUInt64(CXmlDocument& doc, const std::string& name, uint64_t value);
int XmlReadUInt64(CXmlDocument& doc, const std::string& name, uint64_t* value);
bool XmlWriteInt64(CXmlDocument& doc, const std::string& name, int64_t value);
int XmlReadInt64(CXmlDocument& doc, const std::string& name, int64_t* value);

// A colour holds red in the low byte, then green, then blue. Mode 'h'
// writes six lower-case hex digits red-green-blue with format="hex"; any
// other mode writes the value as "%u" with format="dec". The reader takes
// hex when format is "hex" in any case, else decimal.
bool XmlWriteColor(CXmlDocument& doc, const std::string& name, uint32_t colour, char mode);
int XmlReadColor(CXmlDocument& doc, const std::string& name, uint32_t* colour);

// <name><item>s1</item><item>s2</item></name>. The reader empties the list
// first, also when the element is absent (result 0); items of other names
// are passed over.
bool XmlWriteStringList(CXmlDocument& doc, const std::vector<std::string>* list, const std::string& name,
                        const std::string& itemName);
int XmlReadStringList(CXmlDocument& doc, std::vector<std::string>* list, const std::string& name,
                      const std::string& itemName);

// <name><array_item>w</array_item>...</name>. The reader leaves the array
// untouched when the element is absent.
bool XmlWriteWordArray(CXmlDocument& doc, const std::string& name, const std::vector<uint16_t>& words);
int XmlReadWordArray(CXmlDocument& doc, const std::string& name, std::vector<uint16_t>* words);

// <Events><Event>...</Event>...</Events>. The writer stops after the first
// event that fails to write. The reader empties the list first; without an
// Events child the result is true with the list empty. Every Event child
// becomes one list entry and reads itself fully, also after one that failed
// (that one keeps what it read); the result is false when any read failed.
// A null list gives false; null entries are not written.
bool XmlWriteEvents(CXmlDocument& doc, const CQXEventList* events);
bool XmlReadEvents(CXmlDocument& doc, CQXEventList* events);

// The string's bytes as the document's Base64 text; read back up to the
// first zero byte.
bool XmlWriteBase64String(CXmlDocument& doc, const std::string& name, const std::string& value);
int XmlReadBase64String(CXmlDocument& doc, const std::string& name, std::string* value);

// Makes the child `name` the current child: 1 at once when the current
// child already has that name, else a search from the first child.
int XmlSeekChild(CXmlDocument& doc, const std::string& name);
