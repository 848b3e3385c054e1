#include "services/research/LinkedInLinkNormalizers.h"

#include <gtest/gtest.h>

struct CanonicalLinkCase
{
    const char *input;
    const char *expected;
};

class CanonicalLinkTest : public ::testing::TestWithParam<CanonicalLinkCase>
{
};

TEST_P(CanonicalLinkTest, GivesTheWorkflowKey)
{
    EXPECT_EQ(canonicalLinkedInURL(QString::fromUtf8(GetParam().input)), QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    LinkForms, CanonicalLinkTest,
    ::testing::Values(CanonicalLinkCase{"", ""}, CanonicalLinkCase{" \n\t ", ""}, CanonicalLinkCase{"///", ""},
                      CanonicalLinkCase{"HTTPS://WWW.LinkedIn.com/in/Jane-Doe/?originalSubdomain=de", "linkedin.com/in/jane-doe"},
                      CanonicalLinkCase{"http://www.linkedin.com/in/jane", "linkedin.com/in/jane"},
                      CanonicalLinkCase{"www.example.org/linkedin.com/in/jane", "linkedin.com/in/jane"},
                      CanonicalLinkCase{"https://de.linkedin.com/in/jane", "linkedin.com/in/jane"},
                      CanonicalLinkCase{"Profile: https://linkedin.com/in/jane", "linkedin.com/in/jane"},
                      CanonicalLinkCase{"Jane-Doe//", "jane-doe"},
                      CanonicalLinkCase{"linkedin.com/in/jane///", "linkedin.com/in/jane"},
                      CanonicalLinkCase{"linkedin.com/in/jane#top?x=1", "linkedin.com/in/jane"},
                      CanonicalLinkCase{"linkedin.com/in/jane?x=1#top", "linkedin.com/in/jane"},
                      CanonicalLinkCase{"m.linkedin.com/in/jane/linkedin.com/in/joe", "linkedin.com/in/jane/linkedin.com/in/joe"},
                      CanonicalLinkCase{"linkedin.com/in/j%C3%A9r%c3%b4me", "linkedin.com/in/j%c3%a9r%c3%b4me"},
                      CanonicalLinkCase{"https://linkedin.com/company/acme/", "linkedin.com/company/acme"}));
