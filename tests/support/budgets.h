// Budgets for the tests: an ample one for those whose subject is not the budget, and a short
// one of processor time for those whose subject it is.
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

// A page budget of processor time for the tests of the budget itself, far from both sides
// of their pages: a page it must stop needs many times as much (a decompression bomb, a
// minute or more), a page it must let be read a small part of it (a fraction of a second),
// so that which pages it stops is the same however busy the machine is (a page waiting for
// a core spends none of it), and no test waits long for it. A sanitizer build has ten times
// as long: the smallest page of a decompression bomb (4 MiB of operators) takes it some
// three seconds.
inline std::chrono::milliseconds short_page_time() {
#ifdef QUILLMERE_ADDRESS_SANITIZER
    constexpr int slower = 10;
#else
    constexpr int slower = 1;
#endif
    return std::chrono::seconds(2) * slower;
}

// Batch options with the ample budget.
inline BatchOptions with_ample_budget(BatchOptions options = {}) {
    options.reading.budget = ample_budget();
    return options;
}

}  // namespace quillmere::testing
