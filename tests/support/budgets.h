// Budgets for the tests whose subject is not the budgets themselves.
#pragma once

#include <chrono>

#include "conversion/platform/build_features.h"
#include "conversion/batch_conversion.h"
#include "conversion/model/reading_options.h"

namespace quillmere::testing {

// A reader budget far above what any test input needs, on a busy machine or in a sanitizer
// build (several times slower): such a test never runs into it, and its outcome does not
// depend on the clock.
inline ReaderBudget ample_budget() {
#ifdef QUILLMERE_ADDRESS_SANITIZER
    constexpr int slower = 4;
#else
    constexpr int slower = 1;
#endif
    ReaderBudget budget;
    budget.page_time = std::chrono::minutes(2) * slower;
    budget.recognised_page_time = std::chrono::minutes(5) * slower;
    return budget;
}

// Batch options with that budget.
inline BatchOptions with_ample_budget(BatchOptions options = {}) {
    options.reading.budget = ample_budget();
    return options;
}

}  // namespace quillmere::testing
