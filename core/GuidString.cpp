/*
 * Makes a random UUID and returns its upper-case text form.
 */
#include "core/GuidString.h"

#include <uuid/uuid.h>

std::string CGuidString::Create() {
    uuid_t id;
    uuid_generate_random(id);
    char text[37];
    uuid_unparse_upper(id, text);
    return std::string(text, 36);
}
