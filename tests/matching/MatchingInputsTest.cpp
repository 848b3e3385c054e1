// How the investor's experience column becomes the text the prompts carry.
#include "services/matching/MatchingInputs.h"

#include <gtest/gtest.h>

// Each body is a whole response, an array of rows. A string column is passed on verbatim, so the
// two spaces before [1,2] survive, yet a leading newline makes it count as absent. A column that
// already holds a JSON array comes back as compact text.
TEST(MatchingInputsTest, ExperienceColumnIsAcceptedOnlyWhenItLooksLikeJson)
{
    struct Case
    {
        QByteArray body;
        std::optional<QString> text;
    };
    // The string "null" is refused although it is valid JSON. The last three bodies hold no usable
    // row at all: no rows, a null row, and bytes that are not UTF-8.
    const QList<Case> cases = {
        {R"([{"simplified_relevant_experiences":"[{\"company\":\"A\",\"investor_relationship\":\"investor\"}]"}])",
         QStringLiteral(R"([{"company":"A","investor_relationship":"investor"}])")},
        {R"([{"simplified_relevant_experiences":[{"company":"A"}]}])", QStringLiteral(R"([{"company":"A"}])")},
        {R"([{"simplified_relevant_experiences":"  [1,2]"}])", QStringLiteral("  [1,2]")},
        {R"([{"simplified_relevant_experiences":"\n[1,2]"}])", std::nullopt},
        {R"([{"simplified_relevant_experiences":"Partner at a fund"}])", std::nullopt},
        {R"([{"simplified_relevant_experiences":null}])", std::nullopt},
        {R"([{"simplified_relevant_experiences":42}])", std::nullopt},
        {R"([{"simplified_relevant_experiences":"null"}])", std::nullopt},
        {"[]", std::nullopt},
        {"[null]", std::nullopt},
        {"\xff\xfe", std::nullopt},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.body.toStdString());
        EXPECT_EQ(MatchingInputs::experiencesFromBody(test.body, QStringLiteral("[ExperienceFetch/x]")), test.text);
    }
}
