#pragma once

#include "core/UpdateRecord.h"

#include <QString>

// The page list the library's web page reload takes: the names in use joined by ':', closed
// by a NUL character that travels as part of the text.
QString WebPageList(const UpdateRecord& rec);
