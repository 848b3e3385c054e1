/*
 * Pins the order in which a shown name is chosen: the trimmed name, then the words of a link's
 * /in/ part, then one fixed label. Blank text, "N/A" and "-" count as no name.
 */
#include "models/PersonName.h"

#include <gtest/gtest.h>

TEST(PersonNameTest, TheNameThenTheLinksWordsThenOneFallback)
{
    struct Case
    {
        const char *name;
        const char *link;
        const char *shown;
    };
    // The "CY-DOE?trk=x" link shows that case is ignored, the query is cut off, and the words are
    // split and recased to "Cy Doe".
    const Case cases[] = {
        {"Ada Quill", "https://www.linkedin.com/in/someone-else", "Ada Quill"},
        {"  Ada Quill ", "", "Ada Quill"},
        {"", "https://www.linkedin.com/in/ada-quill", "Ada Quill"},
        {"N/A", "https://www.linkedin.com/in/bo_lind/", "Bo Lind"},
        {"-", "HTTPS://WWW.LINKEDIN.COM/IN/CY-DOE?trk=x", "Cy Doe"},
        {" ", "https://www.linkedin.com/in/dee#about", "Dee"},
        {"", "https://www.linkedin.com/company/acme", "Unknown Investor"},
        {"", "https://www.linkedin.com/in/", "Unknown Investor"},
        {"", "", "Unknown Investor"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PersonName::shown(QString::fromUtf8(c.name), QString::fromUtf8(c.link)), QString::fromUtf8(c.shown)) << c.name << " " << c.link;
}
