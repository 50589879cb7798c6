// Rows of test tables that have a name: tests are listed, and their rows shown in failures,
// by that name instead of by the row's bytes.
#pragma once

#include <ostream>
#include <string>

namespace quillmere::testing::named_cases {

template <typename Row>
concept Named = requires(const Row& row, std::ostream& out) {
    out << row.name;
};

// Shows a row as its name. gtest looks for PrintTo beside the row's type, so a test file
// takes this one in where its rows are declared: `using testing::named_cases::PrintTo;`.
template <typename Row>
requires Named<Row>
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

// A parameterised test's name: its row's name, for INSTANTIATE_TEST_SUITE_P.
struct CaseName {
    template <typename ParamInfo>
    std::string operator()(const ParamInfo& info) const {
        return std::string(info.param.name);
    }
};

}  // namespace quillmere::testing::named_cases
