// Page text of the extraction fixtures: every case's PDF must give exactly its expected text.
#include <gtest/gtest.h>

#include <ostream>

#include "conversion/pdf_reading.h"
#include "support/extraction_fixtures.h"
#include "support/named_cases.h"
#include "support/pdf_fixtures.h"
#include "support/temp_dir.h"

namespace quillmere::testing {

using named_cases::CaseName;
using named_cases::PrintTo;

namespace {

class ExtractionCaseTest : public ::testing::TestWithParam<ExtractionCase> {};

TEST_P(ExtractionCaseTest, GivesExpectedPagesText) {
    const ExtractionCase& extraction_case = GetParam();
    TempDir dir;
    const auto file = dir / (extraction_case.name + ".pdf");
    write_bytes(file, extraction_case.pdf);
    EXPECT_EQ(pdf_to_text(file), extraction_case.expected) << extraction_case.what;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ExtractionCaseTest, ::testing::ValuesIn(extraction_cases()),
                         CaseName());

}  // namespace
}  // namespace quillmere::testing
