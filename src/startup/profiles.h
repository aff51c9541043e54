#pragma once

#include "core/variant_profile.h"

namespace door {

// KVRN2, titled "Vorbeck".
const VariantProfile& vorbeckProfile();
// KVRN1, titled "Quandrel".
const VariantProfile& quandrelProfile();

}  // namespace door
