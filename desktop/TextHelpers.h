#pragma once

#include "FieldText.h"

namespace desktop {
using fieldtext::DateText;
using fieldtext::LeadingNumber;
using fieldtext::NumberText;
using fieldtext::TrimmedField;
} // namespace desktop
