#pragma once

// The state of the last page validation of a workspace, kept in its record
// (context_data.h) and carried by WM_QV_VALIDATIONSTATE to the main frame.

#include <cstdint>

struct CQVValidationState {
  // 1 while a validation runs and before the first one; 0 once a result was
  // delivered. The other three fields are read only when this one is 0.
  std::int32_t running = 1;
  // 1 when the validation service's verdict was valid, else 0.
  std::int32_t valid = 0;
  std::int32_t errors = 0;
  std::int32_t warnings = 0;
};

inline bool operator==(const CQVValidationState& a, const CQVValidationState& b) {
  return a.running == b.running && a.valid == b.valid && a.errors == b.errors && a.warnings == b.warnings;
}
inline bool operator!=(const CQVValidationState& a, const CQVValidationState& b) {
  return !(a == b);
}
